/*
 * Reads and writes XLSX packages through libzip. PaczkaZip opens an archive read-only over its own
 * copy of the bytes, lists the entry names once, and decompresses an entry only when dane or
 * wszystkie asks for it. zbudujPaczke writes entries into an in-memory source and reads the
 * finished archive back. przebudujPaczke combines the two to replace or drop entries, and
 * sciezkaArkusza follows workbook.xml and its relationships to a sheet's part name.
 */
#include "app/reports/xlsx_zip.h"

#include <QRegularExpression>

#include <zip.h>

#include <algorithm>
#include <limits>

std::unique_ptr<PaczkaZip> PaczkaZip::otworz(const QByteArray& bajty)
{
    if (bajty.isEmpty())
        return nullptr;
    std::unique_ptr<PaczkaZip> p(new PaczkaZip);
    p->bajty_ = bajty;
    zip_error_t blad;
    zip_error_init(&blad);
    // The source does not free or copy the buffer (freep 0), so the bytes are kept in bajty_,
    // which lives as long as the archive reading from it.
    zip_source_t* zrodlo = zip_source_buffer_create(p->bajty_.constData(), static_cast<zip_uint64_t>(p->bajty_.size()), 0, &blad);
    zip_error_fini(&blad);
    if (!zrodlo)
        return nullptr;
    zip_error_init(&blad);
    p->archiwum_ = zip_open_from_source(zrodlo, ZIP_RDONLY | ZIP_CHECKCONS, &blad);
    zip_error_fini(&blad);
    if (!p->archiwum_) {
        // A failed open leaves the source with the caller, so it is freed here; after a successful
        // open the archive owns it.
        zip_source_free(zrodlo);
        return nullptr;
    }
    const zip_int64_t n = zip_get_num_entries(p->archiwum_, 0);
    // After archiwum_ is set, an early return still releases the archive through the destructor of
    // the discarded object.
    if (n < 0)
        return nullptr;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* nazwa = zip_get_name(p->archiwum_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!nazwa)
            return nullptr;
        p->nazwy_.push_back(QString::fromUtf8(nazwa));
    }
    return p;
}

PaczkaZip::~PaczkaZip()
{
    if (archiwum_)
        zip_discard(archiwum_); // also frees the source
}

bool PaczkaZip::ma(const QString& nazwa) const
{
    return std::find(nazwy_.begin(), nazwy_.end(), nazwa) != nazwy_.end();
}

std::optional<QByteArray> PaczkaZip::dane(const QString& nazwa)
{
    const auto it = std::find(nazwy_.begin(), nazwy_.end(), nazwa);
    if (it == nazwy_.end())
        return std::nullopt;
    // An entry's index equals its name's position, because nazwy_ was filled in index order at
    // opening.
    const auto idx = static_cast<zip_uint64_t>(it - nazwy_.begin());
    zip_stat_t st;
    zip_stat_init(&st);
    // Entries whose size is unknown or above half of the int maximum are refused before any memory
    // is allocated.
    if (zip_stat_index(archiwum_, idx, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > static_cast<zip_uint64_t>(std::numeric_limits<int>::max() / 2))
        return std::nullopt;
    zip_file_t* plik = zip_fopen_index(archiwum_, idx, 0);
    if (!plik)
        return std::nullopt;
    QByteArray dane(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    // An empty entry is not read; a short read below yields none rather than partial data.
    const zip_int64_t przeczytane = st.size ? zip_fread(plik, dane.data(), st.size) : 0;
    zip_fclose(plik);
    if (przeczytane != static_cast<zip_int64_t>(st.size))
        return std::nullopt;
    return dane;
}

// All or nothing: the first entry that fails makes the whole result none.
std::optional<std::vector<WpisPaczki>> PaczkaZip::wszystkie()
{
    std::vector<WpisPaczki> wynik;
    wynik.reserve(nazwy_.size());
    for (const QString& n : nazwy_) {
        auto d = dane(n);
        if (!d)
            return std::nullopt;
        wynik.push_back({n, std::move(*d)});
    }
    return wynik;
}

std::optional<std::vector<WpisPaczki>> otworzPaczke(const QByteArray& bajty)
{
    const auto p = PaczkaZip::otworz(bajty);
    if (!p)
        return std::nullopt;
    return p->wszystkie();
}

QByteArray zbudujPaczke(const std::vector<WpisPaczki>& wpisy)
{
    zip_error_t blad;
    zip_error_init(&blad);
    zip_source_t* cel = zip_source_buffer_create(nullptr, 0, 0, &blad);
    zip_error_fini(&blad);
    if (!cel)
        return {};
    // Raises the source's reference count so it survives zip_close and the written archive can be
    // read back. Each later zip_source_free drops one reference.
    zip_source_keep(cel);
    zip_error_init(&blad);
    zip_t* archiwum = zip_open_from_source(cel, ZIP_TRUNCATE, &blad);
    zip_error_fini(&blad);
    if (!archiwum) {
        zip_source_free(cel);
        zip_source_free(cel);
        return {};
    }
    bool ok = true;
    for (const auto& w : wpisy) {
        // The buffer source does not copy the data, so each entry's bytes must stay alive until
        // zip_close; they belong to the caller's vector.
        zip_source_t* z = zip_source_buffer(archiwum, w.dane.constData(), static_cast<zip_uint64_t>(w.dane.size()), 0);
        const QByteArray nazwa = w.nazwa.toUtf8();
        // ZIP_FL_OVERWRITE makes a later entry with a name already added replace the earlier one.
        const zip_int64_t idx = z ? zip_file_add(archiwum, nazwa.constData(), z, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0) {
            if (z)
                zip_source_free(z);
            ok = false;
            break;
        }
        // Each entry is deflated at level 6; the return value is not checked.
        zip_set_file_compression(archiwum, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 6);
    }
    if (!ok || zip_close(archiwum) != 0) {
        zip_discard(archiwum);
        zip_source_free(cel);
        return {};
    }
    QByteArray wynik;
    // Reads the archive back by seeking to the end for its size and then reading from the start. A
    // size of 0, a size too large or a short read leaves the result empty, which callers treat as
    // failure.
    if (zip_source_open(cel) == 0) {
        zip_source_seek(cel, 0, SEEK_END);
        const zip_int64_t rozmiar = zip_source_tell(cel);
        zip_source_seek(cel, 0, SEEK_SET);
        if (rozmiar > 0 && rozmiar < std::numeric_limits<int>::max()) {
            wynik.resize(static_cast<qsizetype>(rozmiar));
            if (zip_source_read(cel, wynik.data(), static_cast<zip_uint64_t>(rozmiar)) != rozmiar)
                wynik.clear();
        }
        zip_source_close(cel);
    }
    zip_source_free(cel);
    return wynik;
}

WpisPaczki* wpis(std::vector<WpisPaczki>& wpisy, const QString& nazwa)
{
    for (auto& w : wpisy)
        if (w.nazwa == nazwa)
            return &w;
    return nullptr;
}

namespace {

// Matches tags with regular expressions instead of parsing XML. The first <sheet> whose name
// attribute equals the escaped sheet name supplies r:id, and the <Relationship> with that Id
// supplies Target. A matched tag without the needed attribute ends the search empty.
QString sciezkaArkuszaZ(const std::function<std::optional<QString>(const QString&)>& tekst, const QString& nazwaArkusza)
{
    const auto skoroszyt = tekst(QStringLiteral("xl/workbook.xml"));
    const auto relacje = tekst(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!skoroszyt || !relacje)
        return {};
    static const QRegularExpression arkusz(QStringLiteral("<sheet\\b[^>]*>"));
    static const QRegularExpression rid(QStringLiteral("r:id=\"([^\"]+)\""));
    static const QRegularExpression relacja(QStringLiteral("<Relationship\\b[^>]*>"));
    static const QRegularExpression cel(QStringLiteral("Target=\"([^\"]+)\""));
    const QRegularExpression nazwa(QStringLiteral("\\bname=\"") + QRegularExpression::escape(nazwaArkusza) + u'"');
    QString id;
    for (auto it = arkusz.globalMatch(*skoroszyt); it.hasNext();) {
        const QString tag = it.next().captured(0);
        if (!tag.contains(nazwa))
            continue;
        const auto m = rid.match(tag);
        if (!m.hasMatch())
            return {};
        id = m.captured(1);
        break;
    }
    if (id.isEmpty())
        return {};
    // The closing quote in the attribute keeps rId1 from matching rId10; the \b applied below
    // keeps it from matching inside a longer attribute name.
    const QString idAtr = QStringLiteral("Id=\"") + id + u'"';
    for (auto it = relacja.globalMatch(*relacje); it.hasNext();) {
        const QString tag = it.next().captured(0);
        if (!QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(idAtr)).match(tag).hasMatch())
            continue;
        const auto m = cel.match(tag);
        if (!m.hasMatch())
            return {};
        // A target starting with "/" is taken from the package root. Any other is placed under xl/
        // unless it already starts there, so "worksheets/sheet2.xml" becomes
        // "xl/worksheets/sheet2.xml".
        QString t = m.captured(1).replace(u'\\', u'/');
        if (t.startsWith(u'/'))
            return t.mid(1);
        if (!t.startsWith(QLatin1String("xl/")))
            t.prepend(QStringLiteral("xl/"));
        return t;
    }
    return {};
}

} // namespace

QString sciezkaArkusza(const std::vector<WpisPaczki>& wpisy, const QString& nazwaArkusza)
{
    return sciezkaArkuszaZ(
        [&](const QString& nazwa) -> std::optional<QString> {
            for (const auto& w : wpisy)
                if (w.nazwa == nazwa)
                    return QString::fromUtf8(w.dane);
            return std::nullopt;
        },
        nazwaArkusza);
}

QString sciezkaArkusza(PaczkaZip& paczka, const QString& nazwaArkusza)
{
    return sciezkaArkuszaZ(
        [&](const QString& nazwa) -> std::optional<QString> {
            const auto d = paczka.dane(nazwa);
            if (!d)
                return std::nullopt;
            return QString::fromUtf8(*d);
        },
        nazwaArkusza);
}

QByteArray przebudujPaczke(PaczkaZip& paczka, const QByteArray& wejscie, const std::map<QString, QByteArray>& zmiany,
                           const std::set<QString>& usun)
{
    // With nothing to replace or drop, the input is returned without decompressing any entry.
    if (zmiany.empty() && usun.empty())
        return wejscie;
    auto wpisy = paczka.wszystkie();
    if (!wpisy)
        return wejscie;
    std::vector<WpisPaczki> nowe;
    nowe.reserve(wpisy->size());
    for (auto& w : *wpisy) {
        if (usun.count(w.nazwa))
            continue;
        // A name in zmiany that matches no existing entry is not added; only present entries are
        // replaced.
        if (const auto z = zmiany.find(w.nazwa); z != zmiany.end())
            w.dane = z->second;
        nowe.push_back(std::move(w));
    }
    const QByteArray wynik = zbudujPaczke(nowe);
    return wynik.isEmpty() ? wejscie : wynik;
}
