/*
 * Encodes an in-memory Skoroszyt into an XLSX file through libxlsxwriter. zapiszSkoroszyt opens
 * the workbook and adds one worksheet per Arkusz, in vector order. For each sheet, zapiszArkusz
 * writes column widths, then row heights and outline levels, then merges, then every non-empty
 * cell with a format from a Formaty cache shared by the whole workbook, and last the fixed page
 * layout. Library errors become BladSkoroszytu naming the sheet and, for cells, the A1 address.
 * The Arkusz accessors grow the cell grid on demand and treat cells with neither value nor style
 * as absent.
 */
#include "app/reports/xlsx_arkusz.h"

#include <QDir>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <map>

// Returns null both outside the stored grid and for a stored but empty cell, so a caller cannot
// tell the two apart.
const Komorka* Arkusz::komorka(int r, int c) const
{
    if (r < 0 || c < 0 || static_cast<size_t>(r) >= wiersze_.size() || static_cast<size_t>(c) >= wiersze_[r].size())
        return nullptr;
    const Komorka& k = wiersze_[r][c];
    return pusta(k) ? nullptr : &k;
}

// Negative coordinates throw; any other position is created by growing the grid, e.g. miejsce(3,
// 5) on an empty sheet makes 4 rows and gives row 3 six cells.
Komorka& Arkusz::miejsce(int r, int c)
{
    if (r < 0 || c < 0)
        throw BladSkoroszytu(QStringLiteral("Arkusz %1: komórka poza arkuszem (%2, %3)").arg(nazwa_).arg(r).arg(c).toStdString());
    const auto w = static_cast<size_t>(r), k = static_cast<size_t>(c);
    if (w >= wiersze_.size())
        wiersze_.resize(w + 1);
    auto& wiersz = wiersze_[w];
    if (k >= wiersz.size()) {
        // A new row takes the width of the widest so far at once.
        szerokosc_ = std::max(szerokosc_, k + 1);
        // Reserving up to szerokosc_ spares later cells of this row a reallocation, while resize
        // still stops at k + 1, so the row's size, which kazdaKomorka walks, stays as small as
        // written.
        if (wiersz.capacity() < szerokosc_)
            wiersz.reserve(szerokosc_);
        wiersz.resize(k + 1);
    }
    return wiersz[k];
}

// Walks rows from the last one back and returns the first row with a non-empty cell, so rows grown
// but holding only empty cells are ignored; -1 when there is none.
int Arkusz::ostatniWiersz() const
{
    for (size_t r = wiersze_.size(); r-- > 0;)
        for (const Komorka& k : wiersze_[r])
            if (!pusta(k))
                return static_cast<int>(r);
    return -1;
}

// Bijective base 26: n starts at c + 1, (n - 1) % 26 gives the letter and (n - 1) / 26 the rest.
// For c = 27: n = 28 gives 'B', then n = 1 gives 'A', so "AB"; c = 25 is "Z" and c = 26 is "AA".
QString nazwaKolumny(int c)
{
    QString s;
    for (int n = c + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

// Row 0, column 0 gives "A1".
QString adresKomorki(int r, int c) { return nazwaKolumny(c) + QString::number(r + 1); }

namespace {

// Infinities and NaN show as a dash; finite values get 15 significant digits, so 0.1 + 0.2 shows
// as "0.3".
QString tekstLiczby(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("—");
    return QString::number(v, 'g', 15);
}

// The writer rejects texts above the spreadsheet's cell limit; keep what fits.
QByteArray utf8Komorki(const QString& t)
{
    // The limit counts UTF-16 units, as QString::size does.
    constexpr int limit = 32767;
    if (t.size() <= limit)
        return t.toUtf8();
    int n = limit;
    // If the cut would split a surrogate pair, one unit fewer is kept so no lone high surrogate is
    // encoded.
    if (t.at(n - 1).isHighSurrogate())
        --n;
    return t.left(n).toUtf8();
}

// Closes the workbook, which also writes the file, when the guard in zapiszSkoroszyt still owns it
// as an exception leaves.
struct Zamykacz {
    void operator()(lxw_workbook* wb) const
    {
        if (wb)
            workbook_close(wb);
    }
};

// Gives each distinct style one lxw_format, created on first use and reused after. The library
// keeps the formats with the workbook. ostatnie_ is a four-slot ring of the styles returned most
// recently.
class Formaty {
public:
    explicit Formaty(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* operator()(const std::optional<StylKomorki>& s)
    {
        if (!s)
            return nullptr;
        // Neighbouring cells mostly share a handful of styles: those are compared first.
        for (const auto& [styl, f] : ostatnie_)
            if (f && styl == *s)
                return f;
        const auto it = cache_.find(*s);
        lxw_format* f = it != cache_.end() ? it->second : nowy(*s);
        // The oldest slot is overwritten round-robin, whether the format came from cache_ or was
        // just made.
        ostatnie_[nastepny_] = {*s, f};
        nastepny_ = (nastepny_ + 1) % ostatnie_.size();
        return f;
    }

private:
    // Font name and size are always set; the other fields make a call only when they differ from
    // their defaults.
    lxw_format* nowy(const StylKomorki& s)
    {
        lxw_format* f = workbook_add_format(wb_);
        const QByteArray czcionka = s.czcionka.toUtf8();
        format_set_font_name(f, czcionka.constData());
        format_set_font_size(f, s.rozmiar);
        if (s.pogrubienie)
            format_set_bold(f);
        if (s.dol)
            format_set_bottom(f, LXW_BORDER_THIN);
        if (s.gora)
            format_set_top(f, LXW_BORDER_THIN);
        if (s.lewo)
            format_set_left(f, LXW_BORDER_THIN);
        if (s.prawo)
            format_set_right(f, LXW_BORDER_THIN);
        if (s.obrot != 0)
            format_set_rotation(f, static_cast<int16_t>(s.obrot));
        if (s.tlo) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            // Only the low 24 bits are passed, so the alpha byte is dropped: 0xFFDDEEFF gives
            // 0xDDEEFF.
            format_set_bg_color(f, *s.tlo & 0xFFFFFFu);
        }
        if (s.zawijaj)
            format_set_text_wrap(f);
        // "General" is the spreadsheet's default number format, so it needs no call.
        if (s.format != QLatin1String("General")) {
            const QByteArray nf = s.format.toUtf8();
            format_set_num_format(f, nf.constData());
        }
        if (s.wysrodkuj) {
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        }
        cache_.emplace(s, f);
        return f;
    }

    lxw_workbook* wb_;
    std::map<StylKomorki, lxw_format*> cache_;
    std::array<std::pair<StylKomorki, lxw_format*>, 4> ostatnie_{};
    size_t nastepny_ = 0;
};

// Builds the message from the sheet name, the A1 address and the library's error text.
void sprawdz(lxw_error e, const Arkusz& a, int r, int c)
{
    if (e != LXW_NO_ERROR)
        throw BladSkoroszytu(QStringLiteral("Arkusz %1, komórka %2: %3")
                                 .arg(a.nazwa(), adresKomorki(r, c), QString::fromUtf8(lxw_strerror(e)))
                                 .toStdString());
}

void zapiszArkusz(lxw_worksheet* ws, const Arkusz& a, Formaty& formaty)
{
    for (const auto& [c, w] : a.szerokosci())
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), w, nullptr);

    // Rows needing options are those with a height and each grouped row; grupy holds 1-based
    // numbers, so r1 - 1 is the 0-based row.
    std::set<int> wiersze;
    for (const auto& [r, h] : a.wysokosci())
        wiersze.insert(r);
    for (int r1 : a.grupy())
        wiersze.insert(r1 - 1);
    for (int r : wiersze) {
        const auto h = a.wysokosci().find(r);
        // Outline level 1 for grouped rows, otherwise 0; a row with no set height gets the
        // default, e.g. grupuj(5) alone gives row 4 the default height at level 1.
        lxw_row_col_options opcje{0, static_cast<uint8_t>(a.grupy().count(r + 1) ? 1 : 0), 0};
        worksheet_set_row_opt(ws, static_cast<lxw_row_t>(r), h == a.wysokosci().end() ? LXW_DEF_ROW_HEIGHT : h->second,
                              nullptr, &opcje);
    }
    // Outline shown, with summary symbols neither below nor to the right and no automatic style.
    if (!a.grupy().empty())
        worksheet_outline_settings(ws, LXW_TRUE, LXW_FALSE, LXW_FALSE, LXW_FALSE);

    for (const auto& m : a.scalenia()) {
        // A one-cell range is not a merge, so it is skipped instead of being passed to the
        // library.
        if (m.r1 == m.r2 && m.c1 == m.c2)
            continue;
        // Merges go in before the cells with empty text; the cell loop then writes each covered
        // cell's own value and format.
        sprawdz(worksheet_merge_range(ws, static_cast<lxw_row_t>(m.r1), static_cast<lxw_col_t>(m.c1),
                                      static_cast<lxw_row_t>(m.r2), static_cast<lxw_col_t>(m.c2), "", nullptr),
                a, m.r1, m.c1);
    }

    a.kazdaKomorka([&](int wiersz, int kolumna, const Komorka& k) {
        const auto r = static_cast<lxw_row_t>(wiersz);
        const auto c = static_cast<lxw_col_t>(kolumna);
        lxw_format* f = formaty(k.styl);
        lxw_error e = LXW_NO_ERROR;
        if (const auto* t = std::get_if<QString>(&k.wartosc)) {
            // always a string cell: a note text starting with "=" stays text
            e = t->isEmpty() ? worksheet_write_blank(ws, r, c, f)
                             : worksheet_write_string(ws, r, c, utf8Komorki(*t).constData(), f);
        } else if (const auto* v = std::get_if<double>(&k.wartosc)) {
            // A spreadsheet cannot store infinity or NaN, so those cells get a dash as text.
            e = std::isfinite(*v) ? worksheet_write_number(ws, r, c, *v, f)
                                  : worksheet_write_string(ws, r, c, "—", f);
        } else if (const auto* fo = std::get_if<Formula>(&k.wartosc)) {
            const QByteArray tekst = fo->tekst.toUtf8();
            // The cached result is written as a number or as text, matching the variant held.
            if (const auto* n = std::get_if<double>(&fo->wynik))
                e = worksheet_write_formula_num(ws, r, c, tekst.constData(), f, *n);
            else
                e = worksheet_write_formula_str(ws, r, c, tekst.constData(), f,
                                                std::get<QString>(fo->wynik).toUtf8().constData());
        } else {
            // kazdaKomorka skips empty cells, so a valueless cell reaching here has a style and is
            // written blank with its format.
            e = worksheet_write_blank(ws, r, c, f);
        }
        sprawdz(e, a, wiersz, kolumna);
    });
    // Page layout written directly; the package passes then find nothing to change.
    worksheet_set_margins(ws, 0.79, 0.39, 0.75, 0.75);
    // Header and footer stay empty; only their margin is set.
    lxw_header_footer_options naglowek{};
    naglowek.margin = 0.31;
    worksheet_set_header_opt(ws, "", &naglowek);
    worksheet_set_footer_opt(ws, "", &naglowek);
    worksheet_center_horizontally(ws);
}

} // namespace

QString tekstWartosci(const WartoscKomorki& w)
{
    if (const auto* t = std::get_if<QString>(&w))
        return *t;
    if (const auto* v = std::get_if<double>(&w))
        return tekstLiczby(*v);
    if (const auto* f = std::get_if<Formula>(&w)) {
        if (const auto* n = std::get_if<double>(&f->wynik))
            return tekstLiczby(*n);
        return std::get<QString>(f->wynik);
    }
    // A cell with no value gives an empty text.
    return {};
}

void zapiszSkoroszyt(const Skoroszyt& skoroszyt, const QString& sciezka)
{
    // encodeName gives the path in the platform's local file-name encoding.
    const QByteArray plik = QFile::encodeName(sciezka);
    const QByteArray tmp = QFile::encodeName(QFileInfo(sciezka).absolutePath());
    lxw_workbook_options opcje{};
    // With constant memory off, cells can be written in any order, which the merges-then-cells
    // order needs; temporary files go in the target's folder.
    opcje.constant_memory = LXW_FALSE;
    opcje.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* wb = workbook_new_opt(plik.constData(), &opcje);
    if (!wb)
        throw BladSkoroszytu("Nie można utworzyć skoroszytu");
    // The guard closes the workbook if adding a sheet or writing a cell throws.
    std::unique_ptr<lxw_workbook, Zamykacz> straz(wb);
    Formaty formaty(wb);
    for (const Arkusz& a : skoroszyt.arkusze) {
        const QByteArray nazwa = a.nazwa().toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, nazwa.constData());
        if (!ws)
            throw BladSkoroszytu(QStringLiteral("Nie można dodać arkusza %1").arg(a.nazwa()).toStdString());
        zapiszArkusz(ws, a, formaty);
    }
    // The guard is released before the explicit close so the close's error can be reported and the
    // workbook is not closed twice.
    straz.release();
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR)
        throw BladSkoroszytu(QStringLiteral("Zapis skoroszytu %1: %2")
                                 .arg(sciezka, QString::fromUtf8(lxw_strerror(e))).toStdString());
}
