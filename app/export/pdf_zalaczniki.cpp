/*
 * Builds a copy of the plan PDF with the files the plan refers to embedded in it. Referenced names
 * come from the link annotations' URIs, from media file names in the JSON notes of the attachments
 * folder, and from the plan's workbook. plikiDoOsadzenia finds them in that folder and a sibling
 * "foto" folder, and dograjBrakujace then searches the rest of the plan's folder for the ones
 * still missing. zbudujPdfZZalacznikami streams each file into the document under a size ceiling,
 * runs the caller's operation, turns links to an embedded file into paperclips, lists the other
 * files in the document's embedded-file tree and writes the result through the atomic writer.
 * Names are matched lowercased; plikiPlanu runs the same search without writing anything.
 */
#include "app/export/pdf_zalaczniki.h"

#include "app/export/diag_eksportu.h"
#include "app/export/obiekty_pdf.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <vector>

namespace {

void diag(const QString& linia)
{
    diagEksportu(QStringLiteral("KELVDIAG ") + linia);
}

// Only the name is lowercased, so the endings passed in must already be lowercase.
bool konczySie(const QString& nazwa, std::initializer_list<const char*> koncowki)
{
    const QString m = nazwa.toLower();
    for (const char* k : koncowki)
        if (m.endsWith(QLatin1String(k)))
            return true;
    return false;
}

// Both separators count; a path with neither comes back whole, and one ending in a slash gives an
// empty name.
QString nazwaPliku(QString sciezka)
{
    sciezka.replace(u'\\', u'/');
    return sciezka.mid(sciezka.lastIndexOf(u'/') + 1);
}

// The file name a link's URI points to, none for web links and what cannot be parsed.
std::optional<QString> sciezkaZUri(const QString& uri)
{
    if (uri.trimmed().isEmpty())
        return std::nullopt;
    // Tolerant parsing lets a URI with raw spaces or other loose characters still give a path.
    const QUrl url(uri, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString schemat = url.scheme().toLower();
    if (schemat == QLatin1String("http") || schemat == QLatin1String("https"))
        return std::nullopt;
    // Fully decoded only when the URI holds a '%', so an escaped "foto%20a.jpg" becomes "foto
    // a.jpg" and can match the file on disk.
    QString s = url.path(uri.contains(u'%') ? QUrl::FullyDecoded : QUrl::PrettyDecoded);
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// Calls f for each /Link annotation on every page whose /A dictionary has a string /URI, passing
// the annotation handle, which f may change in place, and the URI as UTF-8. Pages without an
// /Annots array, entries that are not dictionaries and links with no URI action are passed over.
template <typename F>
void kazdyLinkUri(QPDF& pdf, F&& f)
{
    for (auto& strona : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle lista = strona.getObjectHandle().getKey("/Annots");
        if (!lista.isArray())
            continue;
        for (auto a : lista.aitems()) {
            if (!a.isDictionary() || !a.getKey("/Subtype").isNameAndEquals("/Link"))
                continue;
            QPDFObjectHandle akcja = a.getKey("/A");
            if (!akcja.isDictionary() || !akcja.getKey("/URI").isString())
                continue;
            f(a, QString::fromStdString(akcja.getKey("/URI").getUTF8Value()));
        }
    }
}

// Walks the JSON recursively; a string value with one of the listed endings adds its bare name
// lowercased, so "foto/IMG_1.JPG" adds "img_1.jpg". Object keys are never looked at.
void zbierzNazwy(const Json& j, QSet<QString>& nazwy)
{
    if (j.isString()) {
        const QString s = j.qstr();
        if (konczySie(s, {".jpg", ".jpeg", ".png", ".m4a", ".aac", ".3gp", ".mp3", ".wav", ".mp4", ".mov", ".mkv", ".webm"}))
            nazwy.insert(nazwaPliku(s).toLower());
    } else if (j.isArray()) {
        for (const Json& e : j.arr())
            zbierzNazwy(e, nazwy);
    } else if (j.isObject()) {
        for (const auto& [k, v] : j.obj())
            zbierzNazwy(v, nazwy);
    }
}

// Files directly in the folder with that ending (not hidden), as QFileInfo.
QFileInfoList plikiZKoncowka(const QString& folder, const char* koncowka)
{
    QFileInfoList wynik;
    // Files only, sorted by name, so subfolders are not searched and preferowany meets ties in
    // name order.
    const QFileInfoList wszystkie = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : wszystkie)
        if (fi.fileName().toLower().endsWith(QLatin1String(koncowka)) && !fi.fileName().startsWith(u'.'))
            wynik << fi;
    return wynik;
}

// The one named after the plan (case-insensitive), else the most recently modified one.
std::optional<QFileInfo> preferowany(const QString& folder, const QString& nazwaPlanu, const char* koncowka)
{
    // An exact name match returns at once; otherwise the newest wins, and with the strict
    // comparison a tie keeps the first in name order. An empty folder gives none.
    const QFileInfoList pliki = plikiZKoncowka(folder, koncowka);
    const QString oczekiwana = (nazwaPlanu + QLatin1String(koncowka)).toLower();
    std::optional<QFileInfo> najnowszy;
    for (const QFileInfo& fi : pliki) {
        if (fi.fileName().toLower() == oczekiwana)
            return fi;
        if (!najnowszy || fi.lastModified() > najnowszy->lastModified())
            najnowszy = fi;
    }
    return najnowszy;
}

bool pomijany(const QString& nazwa)
{
    // Dot files, the clean base copies, temporary and partial files and the project settings file
    // are never embedded, even when referenced.
    return nazwa.startsWith(u'.') || konczySie(nazwa, {".base.pdf", ".tmp", ".part"}) ||
           nazwa.toLower() == QLatin1String("ustawienia-projektu.json");
}

QString stempel(const QDateTime& t)
{
    // Minute precision: two exports within the same minute get the same file name.
    return t.toString(QStringLiteral("yyyy-MM-dd_HH-mm"));
}

// Streams a file into the PDF writer in pieces; the whole file is never held.
std::function<void(Pipeline*)> dostawcaPliku(const QString& sciezka)
{
    // The lambda keeps its own copy of the path and runs only when QPDFWriter needs the stream
    // data, long after this returns. It reads 1 MiB at a time; an unreadable file throws through
    // write() to the caller's catch.
    return [sciezka](Pipeline* p) {
        QFile f(sciezka);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("nie można odczytać " + sciezka.toStdString());
        std::vector<unsigned char> bufor(1 << 20);
        for (;;) {
            const qint64 n = f.read(reinterpret_cast<char*>(bufor.data()), static_cast<qint64>(bufor.size()));
            if (n < 0)
                throw std::runtime_error("nie można odczytać " + sciezka.toStdString());
            if (n == 0)
                break;
            p->write(bufor.data(), static_cast<size_t>(n));
        }
        p->finish();
    };
}

// The link turned into a paperclip over the icon already drawn on the page.
void naSpinacz(QPDF& pdf, QPDFObjectHandle a, QPDFObjectHandle specyfikacja, const QString& nazwa)
{
    const QRectF r = [&] {
        // The corners are normalized so width and height are positive whatever order /Rect lists
        // them in.
        const auto p = a.getKey("/Rect").getArrayAsRectangle();
        return QRectF(QPointF(p.llx, p.lly), QPointF(p.urx, p.ury)).normalized();
    }();
    QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
    // The appearance is sized to the link's rectangle, at least 1 pt each way, with an empty
    // string for its content, so the icon already drawn under it is what the reader sees.
    ap.replaceKey("/N", formaPdf(pdf, std::max(1.0, r.width()), std::max(1.0, r.height()), std::string()));
    a.replaceKey("/Subtype", QPDFObjectHandle::newName("/FileAttachment"));
    // The action, additional actions and destination go, so clicking opens the attachment instead
    // of following the old link.
    a.removeKey("/A");
    a.removeKey("/AA");
    a.removeKey("/Dest");
    a.replaceKey("/FS", specyfikacja);
    a.replaceKey("/Name", QPDFObjectHandle::newName("/Paperclip"));
    a.replaceKey("/Contents", tekstPdf(QStringLiteral("Załącznik w pliku: ") + nazwa));
    a.replaceKey("/T", tekstPdf(QString::fromLatin1(kAutorLinku)));
    a.replaceKey("/AP", ap);
}

WynikPdfZalaczniki porazka(const QString& powod)
{
    // Only the reason is set; every other field keeps its default.
    WynikPdfZalaczniki w;
    w.komunikat = powod;
    return w;
}

} // namespace

QString WynikPdfZalaczniki::rozmiar() const
{
    // Below 1024 bytes in B, above 1048575 in MB, otherwise in kB with one decimal: 1536 gives
    // "1.5 kB", 3145728 gives "3.0 MB".
    if (bajtow < 1024)
        return QString::number(bajtow) + QStringLiteral(" B");
    if (bajtow > 1048575)
        return QString::number(double(bajtow) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bajtow) / 1024.0, 'f', 1) + QStringLiteral(" kB");
}

QStringList WynikPdfZalaczniki::media() const
{
    QStringList w;
    // Keeps the embedded names with a photo, audio or video ending, in their present order.
    for (const QString& n : osadzone)
        if (konczySie(n, {".jpg", ".jpeg", ".png", ".webp", ".heic", ".m4a", ".aac", ".3gp", ".mp3", ".wav", ".ogg", ".opus",
                          ".mp4", ".mov", ".mkv", ".webm"}))
            w << n;
    return w;
}

QString mime(const QString& nazwa)
{
    struct Typ {
        const char* koncowka;
        const char* typ;
    };
    static const Typ tabela[] = {
        {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".png", "image/png"}, {".webp", "image/webp"},
        {".m4a", "audio/mp4"}, {".aac", "audio/mp4"}, {".mp3", "audio/mpeg"}, {".wav", "audio/wav"},
        {".ogg", "audio/ogg"}, {".opus", "audio/ogg"}, {".mp4", "video/mp4"}, {".m4v", "video/mp4"},
        {".mov", "video/quicktime"}, {".mkv", "video/x-matroska"}, {".webm", "video/webm"},
        {".json", "application/json"}, {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {".pdf", "application/pdf"}, {".txt", "text/plain"}, {".md", "text/plain"},
    };
    // Case-insensitive, first matching ending wins: "Nagranie.M4A" gives "audio/mp4"; an unknown
    // ending gives the generic binary type.
    const QString m = nazwa.toLower();
    for (const Typ& t : tabela)
        if (m.endsWith(QLatin1String(t.koncowka)))
            return QString::fromLatin1(t.typ);
    return QStringLiteral("application/octet-stream");
}

QSet<QString> nazwyZOdnosnikow(QPDF& pdf)
{
    QSet<QString> nazwy;
    kazdyLinkUri(pdf, [&](QPDFObjectHandle, const QString& uri) {
        if (const auto s = sciezkaZUri(uri)) {
            const QString n = nazwaPliku(*s);
            // A URI path ending in a slash gives an empty name, which is dropped.
            if (!n.isEmpty())
                nazwy.insert(n.toLower());
        }
    });
    return nazwy;
}

QSet<QString> nazwyZNotatek(const QString& folderZalacznikow)
{
    QSet<QString> nazwy;
    // Only JSON files directly in the folder are read.
    for (const QFileInfo& fi : plikiZKoncowka(folderZalacznikow, ".json")) {
        try {
            zbierzNazwy(czytajPlikJson(fi.filePath()), nazwy);
        } catch (const std::exception&) {
            // A file that is not JSON names nothing.
        }
    }
    return nazwy;
}

std::optional<QString> arkuszPlanu(const QString& folderZalacznikow, const QString& nazwaPlanu)
{
    // The workbook named after the plan, else the newest one in the folder.
    if (const auto fi = preferowany(folderZalacznikow, nazwaPlanu, ".xlsx"))
        return fi->filePath();
    return std::nullopt;
}

QStringList plikiDoOsadzenia(const QString& folderZalacznikow, const QString& nazwaPlanu, const QSet<QString>& nazwy)
{
    const auto xlsx = preferowany(folderZalacznikow, nazwaPlanu, ".xlsx");
    const auto json = preferowany(folderZalacznikow, nazwaPlanu, ".json");
    // The sibling "foto" folder is added only when it exists and is not the attachments folder
    // itself under another path.
    QStringList folderyDoPrzejrzenia{folderZalacznikow};
    const QString foto = QFileInfo(folderZalacznikow).absoluteDir().filePath(QStringLiteral("foto"));
    if (QFileInfo(foto).isDir() && QFileInfo(foto).canonicalFilePath() != QFileInfo(folderZalacznikow).canonicalFilePath())
        folderyDoPrzejrzenia << foto;
    QSet<QString> wziete;
    QStringList wynik;
    for (const QString& folder : folderyDoPrzejrzenia) {
        // Recursive, hidden files included, symbolic links not followed.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo fi = it.fileInfo();
            const QString nazwa = fi.fileName();
            const QString male = nazwa.toLower();
            // The first file found with a referenced name wins; a same-named file met later is
            // ignored.
            if (pomijany(nazwa) || !nazwy.contains(male) || wziete.contains(male))
                continue;
            // A referenced workbook or notes file is taken only when it is the preferred one; a
            // link to "kopia.json" while the plan's notes file is "plan.json" is logged and
            // skipped.
            const bool xlsxInny = male.endsWith(QLatin1String(".xlsx")) && (!xlsx || xlsx->absoluteFilePath() != fi.absoluteFilePath());
            const bool jsonInny = male.endsWith(QLatin1String(".json")) && (!json || json->absoluteFilePath() != fi.absoluteFilePath());
            if (xlsxInny || jsonInny) {
                diag(QStringLiteral("pomijam duplikat ") + nazwa);
                continue;
            }
            wziete.insert(male);
            wynik << fi.absoluteFilePath();
        }
    }
    // Sorted by full path, which fixes the embedding order.
    wynik.sort();
    return wynik;
}

Dogrywka dograjBrakujace(const QString& folderZalacznikow, const QSet<QString>& nazwy, const QStringList& osadzane)
{
    // Only names not already found nearby are sought.
    QSet<QString> szukane = nazwy;
    for (const QString& p : osadzane)
        szukane.remove(QFileInfo(p).fileName().toLower());
    Dogrywka d;
    if (szukane.isEmpty())
        return d;
    // Counted before the search so the log line shows how many were missing at the start.
    const int ilu = static_cast<int>(szukane.size());
    const QString zal = QFileInfo(folderZalacznikow).absoluteFilePath();
    // The plan's own folder only: a same-named photo of another project must never come in.
    const QString korzen = QFileInfo(zal).absolutePath();
    QDirIterator it(korzen, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    QHash<QString, QString> znalezione;
    // Stops as soon as every name is found; the first file met in iteration order wins.
    while (it.hasNext() && !szukane.isEmpty()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        // The trailing slash keeps a sibling such as "zalaczniki_stare" from being skipped along
        // with "zalaczniki", which plikiDoOsadzenia already searched.
        if (fi.absoluteFilePath().startsWith(zal + u'/'))
            continue;
        const QString male = fi.fileName().toLower();
        if (!szukane.contains(male) || pomijany(fi.fileName()))
            continue;
        szukane.remove(male);
        znalezione.insert(male, fi.absoluteFilePath());
        diag(QStringLiteral("dogrywam ") + fi.absoluteFilePath() + u' ' + QString::number(fi.size()) + u'B');
    }
    // Found files are ordered by lowercased name, the still-missing names sorted.
    QStringList kolejnosc = znalezione.keys();
    kolejnosc.sort();
    for (const QString& k : kolejnosc)
        d.znalezione << znalezione.value(k);
    d.brakujace = QStringList(szukane.cbegin(), szukane.cend());
    d.brakujace.sort();
    diag(QStringLiteral("brakujacych=") + QString::number(ilu) + QStringLiteral(" dogranych=") +
         QString::number(d.znalezione.size()));
    return d;
}

namespace {

struct Referencje {
    QSet<QString> nazwy;
    QStringList osadzane;
    Dogrywka dogrywka;
};

// The order matters: all names first, then the nearby files, then the wider search for what the
// nearby ones left out.
Referencje referencje(QPDF& pdf, const QString& folderZalacznikow, const QString& nazwaPlanu)
{
    Referencje r;
    r.nazwy = nazwyZOdnosnikow(pdf);
    r.nazwy.unite(nazwyZNotatek(folderZalacznikow));
    if (const auto a = arkuszPlanu(folderZalacznikow, nazwaPlanu))
        r.nazwy.insert(QFileInfo(*a).fileName().toLower());
    r.osadzane = plikiDoOsadzenia(folderZalacznikow, nazwaPlanu, r.nazwy);
    r.dogrywka = dograjBrakujace(folderZalacznikow, r.nazwy, r.osadzane);
    return r;
}

// qpdf's output straight into the program's atomic writer: the finished file replaces the target
// in one rename, and a writer killed on the way leaves only its own temporary file.
class PotokAtomowy : public Pipeline {
public:
    // finish does nothing: the target is replaced only when the caller calls zakoncz after the
    // whole write.
    explicit PotokAtomowy(ZapisAtomowy& zapis) : Pipeline("zapis atomowy", nullptr), zapis_(zapis) {}
    void write(unsigned char const* dane, size_t ile) override
    {
        zapis_.dopisz(std::string_view(reinterpret_cast<const char*>(dane), ile));
    }
    void finish() override {}

private:
    ZapisAtomowy& zapis_;
};

void otworzZrodlo(QPDF& pdf, const QString& plik)
{
    // processFile throws when the file cannot be read or parsed.
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(plik).constData());
}

} // namespace

QStringList plikiPlanu(const QString& folderZalacznikow, const QString& nazwaPlanu, const QString& pdfZLinkami)
{
    QPDF pdf;
    try {
        // An unreadable plan PDF becomes an empty document, so notes and workbook names are still
        // found.
        otworzZrodlo(pdf, pdfZLinkami);
    } catch (const std::exception&) {
        pdf.emptyPDF();
    }
    const Referencje r = referencje(pdf, folderZalacznikow, nazwaPlanu);
    // Same list and order as zbudujPdfZZalacznikami embeds, before its size ceiling is applied.
    return r.osadzane + r.dogrywka.znalezione;
}

WynikPdfZalaczniki zbudujPdfZZalacznikami(const QString& folderZalacznikow, const QString& nazwaPlanu,
                                          const QString& zrodloPdf, const OperacjaNaDokumencie& operacja,
                                          const OpcjeZalacznikow& opcje)
{
    if (!QFileInfo(zrodloPdf).isFile())
        return porazka(QStringLiteral("brak pliku planu"));
    const QString plan = nazwaPlanu.isEmpty() ? QFileInfo(zrodloPdf).completeBaseName() : nazwaPlanu;
    const QString& folder = opcje.folderWyjscia;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return porazka(QStringLiteral("brak folderu wyjściowego"));
    // Every file directly in the output folder, hidden ones too, is deleted first; subfolders are
    // left alone.
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        QFile::remove(fi.absoluteFilePath());
    // Plan name, "_zalaczniki_" and the minute stamp.
    const QString wyjscie = QDir(folder).filePath(plan + QStringLiteral("_zalaczniki_") + stempel(opcje.czas) + QStringLiteral(".pdf"));
    try {
        QPDF pdf;
        otworzZrodlo(pdf, zrodloPdf);
        // Attachments already in the source are dropped; the list is rebuilt below from this
        // export's files only.
        QPDFObjectHandle nazwyDok = pdf.getRoot().getKey("/Names");
        if (nazwyDok.isDictionary() && nazwyDok.hasKey("/EmbeddedFiles"))
            nazwyDok.removeKey("/EmbeddedFiles");
        const Referencje r = referencje(pdf, folderZalacznikow, plan);

        WynikPdfZalaczniki w;
        w.brakujace = r.dogrywka.brakujace;
        QHash<QString, QPDFObjectHandle> wgNazwy;   // attachment name and bare file name, exact case
        QList<QPair<QString, QPDFObjectHandle>> osadzone;
        qint64 suma = 0;
        const QDir zal(folderZalacznikow);
        for (const QString& sciezka : r.osadzane + r.dogrywka.znalezione) {
            const QFileInfo fi(sciezka);
            const qint64 rozmiar = fi.size();
            diag(QStringLiteral("osadzam ") + sciezka + u' ' + QString::number(rozmiar) + u'B');
            // Empty files, and any file that would take the total over kSufitOsadzania, are
            // skipped and counted; a smaller file later can still fit. With a 100 MB ceiling and
            // 95 MB taken, a 10 MB file is skipped and a 3 MB one after it is taken.
            if (rozmiar < 1 || suma + rozmiar > kSufitOsadzania) {
                diag(QStringLiteral("pomijam ") + sciezka + QStringLiteral(" (rozmiar=") + QString::number(rozmiar) +
                     QStringLiteral(" suma=") + QString::number(suma) + u')');
                ++w.pominietych;
                continue;
            }
            // Opened only to check it can be read; the bytes are read later, while the document is
            // written.
            if (!QFile(sciezka).open(QIODevice::ReadOnly)) {
                ++w.pominietych;
                continue;
            }
            // Relative to the attachments folder, so a file in its subfolder keeps "foto/a.jpg";
            // files from the sibling folder or the wider search start with ".." and keep only
            // their bare name.
            QString nazwa = zal.relativeFilePath(fi.absoluteFilePath());
            if (nazwa.startsWith(QLatin1String("..")))
                nazwa = fi.fileName();
            nazwa.replace(u'\\', u'/');
            auto ef = QPDFEFStreamObjectHelper::createEFStream(pdf, dostawcaPliku(fi.absoluteFilePath()));
            ef.setSubtype(mime(nazwa).toStdString());
            // The PDF date form, in UTC with a literal Z.
            ef.setModDate(fi.lastModified().toUTC().toString(QStringLiteral("'D:'yyyyMMddHHmmss'Z'")).toStdString());
            auto fs = QPDFFileSpecObjectHelper::createFileSpec(pdf, nazwa.toStdString(), ef);
            fs.setDescription((QStringLiteral("Załącznik planu ") + plan).toStdString());
            QPDFObjectHandle spec = fs.getObjectHandle();
            // Stored under both keys so a link can match either the path or the bare name.
            wgNazwy.insert(nazwa, spec);
            wgNazwy.insert(fi.fileName(), spec);
            osadzone << qMakePair(nazwa, spec);
            w.osadzone << nazwa;
            suma += rozmiar;
        }
        w.plikow = osadzone.size();
        // Runs after the files are registered and before links turn into paperclips, so links the
        // operation adds are converted too.
        if (operacja)
            operacja(pdf);

        QSet<QString> spinacze;
        kazdyLinkUri(pdf, [&](QPDFObjectHandle a, const QString& uri) {
            const auto s = sciezkaZUri(uri);
            if (!s)
                return;
            const QString plik = nazwaPliku(*s);
            // Looked up by bare name first, then by the whole decoded path; both exact case, so a
            // link differing only in case stays a link.
            QPDFObjectHandle spec = wgNazwy.value(plik, wgNazwy.value(*s));
            if (!spec.isInitialized() || spec.isNull())
                return;
            try {
                naSpinacz(pdf, a, spec, plik);
                ++w.spinaczy;
                // Every entry sharing this file specification, compared by object identity, is
                // marked as shown on the drawing.
                for (const auto& [nazwa, sp] : osadzone)
                    if (sp.getObjGen() == spec.getObjGen())
                        spinacze.insert(nazwa.toLower());
            } catch (const std::exception&) {
                // This link stays a link; the others still turn.
            }
        });
        QPDFEmbeddedFileDocumentHelper lista(pdf);
        int naLiscie = 0;
        // Each file appears either as a paperclip on the drawing or in the document's attachment
        // list, not both.
        for (const auto& [nazwa, spec] : osadzone)
            if (!spinacze.contains(nazwa.toLower())) {
                lista.replaceEmbeddedFile(nazwa.toStdString(), QPDFFileSpecObjectHelper(spec));
                ++naLiscie;
            }
        diag(QStringLiteral("plikow=") + QString::number(w.plikow) + QStringLiteral(" spinaczy=") + QString::number(w.spinaczy) +
             QStringLiteral(" naRysunku=") + QString::number(spinacze.size()) + QStringLiteral(" naLiscie=") +
             QString::number(naLiscie));

        {
            // zakoncz is reached only when write returns, so a write that throws, for example on a
            // file that cannot be read, never reaches the final rename.
            ZapisAtomowy zapis(wyjscie);
            PotokAtomowy potok(zapis);
            QPDFWriter pisarz(pdf);
            pisarz.setOutputPipeline(&potok);
            // The embedded media are already compressed; the plan's streams stay as they are.
            pisarz.setStreamDataMode(qpdf_s_preserve);
            pisarz.write();
            zapis.zakoncz();
        }
        w.ok = true;
        // Read from disk after the block, once the writer and the atomic writer are gone.
        w.bajtow = QFileInfo(wyjscie).size();
        w.komunikat = QStringLiteral("ok");
        w.sciezka = wyjscie;
        w.osadzone.sort();
        return w;
    } catch (const std::exception& e) {
        diag(QStringLiteral("budowa wyjatek=") + QString::fromUtf8(e.what()));
        return porazka(QString::fromUtf8(e.what()));
    }
}
