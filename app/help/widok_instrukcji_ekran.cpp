/*
 * Draws parsed manual blocks in a scroll area with no document widget behind it. Each block
 * becomes one element, except a table, which becomes one element per row. Every element gets an
 * estimated height at once and an exact one when it is laid out. y_ holds the cumulative tops,
 * which are rebuilt lazily from brudneOd_ after any height changes and searched by elementNa. A
 * zero-interval timer measures in slices of about 8 ms, paint measures what is in view first, and
 * after each change the scroll value is re-anchored on the element at the top so the view does not
 * jump.
 */
#include "app/help/widok_instrukcji_ekran.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBrzeg = 16;
constexpr int kGora = 14;
// The widest text column in pixels; a wider viewport centres the column.
constexpr int kNajszerszy = 880;
// The fixed width reserved for a numbered item's number.
constexpr int kKolumnaNumeru = 22;
constexpr qreal kOdstepKomorki = 6;
// How long one slice of background measuring may hold the event loop.
constexpr qint64 kPlasterMs = 8;
// Laid-out pieces kept for painting; the rest is laid out again when it comes back into view.
constexpr size_t kPamiecUkladow = 256;

// Scales whichever size the font carries; a pixel-sized font is rounded and never drops below 1
// px.
QFont powiekszona(QFont f, qreal razy, bool gruba)
{
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * razy);
    else
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * razy))));
    if (gruba)
        f.setWeight(QFont::Bold);
    return f;
}

// Lines at `wysokoscLinii` times the font's size (never tighter than the font itself).
qreal ulozLinie(QTextLayout& l, qreal szerokosc, qreal wysokoscLinii)
{
    // Example: a 16 px font at 1.45 gives 23.2 px steps. A taller line keeps its own height, and
    // any spare space in a step is split evenly above and below the line.
    const qreal rozmiar = QFontInfo(l.font()).pixelSize();
    QTextOption o;
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    l.setTextOption(o);
    l.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine linia = l.createLine();
        if (!linia.isValid())
            break;
        // The line width never goes below 1 px, even in a very narrow column.
        linia.setLineWidth(std::max<qreal>(szerokosc, 1));
        const qreal krok = std::max(linia.height(), rozmiar * wysokoscLinii);
        linia.setPosition(QPointF(0, y + (krok - linia.height()) / 2));
        y += krok;
    }
    l.endLayout();
    return y;
}

// Joins the runs' texts with their markers removed and records a format range for each bold or
// code run at its offset in the joined string. Example: "a **b**" becomes "ab" with one range at 1
// of length 1.
std::unique_ptr<QTextLayout> tekstZRuchami(const QString& tekst, const QFont& font, const QTextCharFormat& baza)
{
    QString calosc;
    QList<QTextLayout::FormatRange> formaty;
    for (const MdSpan& r : mdSpans(tekst, baza)) {
        if (r.rodzaj != MdRodzajRuchu::zwykly)
            formaty.append({static_cast<int>(calosc.size()), static_cast<int>(r.tekst.size()), r.styl});
        calosc += r.tekst;
    }
    auto l = std::make_unique<QTextLayout>(calosc, font);
    l->setFormats(formaty);
    return l;
}

} // namespace

// One element laid out at the current width: its height, its text layouts with their offsets, and
// any panel, cell rectangles and marker, all relative to the element's top-left corner.
struct WidokInstrukcji::Uklad {
    int wysokosc = 0;
    std::vector<std::unique_ptr<QTextLayout>> teksty;
    // Top-left corner of each text, from the piece's top-left corner.
    std::vector<QPointF> pozycje;
    // The background or rule rectangle for quotes, code, dividers and the version line.
    QRectF panel;
    std::vector<QRectF> komorki;
    QString znacznik;
    QPointF pozycjaZnacznika;
};

// The version line becomes a last element after the blocks. Its label is a real child widget so
// its text can be selected, and ustawWersje keeps it over that element. All heights start as
// estimates, and wszystkoOdNowa starts the background measuring.
WidokInstrukcji::WidokInstrukcji(const QList<MdBlock>& bloki, const QString& wersja, QWidget* rodzic)
    : QAbstractScrollArea(rodzic)
{
    setObjectName(QStringLiteral("stronaInstrukcji"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    dodajBloki(bloki);
    const QString linia = liniaWersjiInstrukcji(wersja);
    if (!linia.isEmpty()) {
        el_.push_back({Rodzaj::wersja, linia, {}, 0, false, false});
        wersja_ = new QLabel(linia, viewport());
        wersja_->setObjectName(QStringLiteral("wersjaInstrukcji"));
        wersja_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        wersja_->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    }
    // Single-shot with zero interval, so each slice runs once the event loop is free and then
    // re-arms the timer itself.
    pomiar_.setSingleShot(true);
    pomiar_.setInterval(0);
    connect(&pomiar_, &QTimer::timeout, this, &WidokInstrukcji::mierzWTle);
    wszystkoOdNowa();
}

WidokInstrukcji::~WidokInstrukcji() = default;

void WidokInstrukcji::dodajBloki(const QList<MdBlock>& bloki)
{
    el_.reserve(static_cast<size_t>(bloki.size()) + 1);
    for (const MdBlock& b : bloki) {
        switch (b.kind) {
        case MdKind::h1: el_.push_back({Rodzaj::h1, b.text, {}, 0, false, false}); break;
        case MdKind::h2: el_.push_back({Rodzaj::h2, b.text, {}, 0, false, false}); break;
        case MdKind::h3: el_.push_back({Rodzaj::h3, b.text, {}, 0, false, false}); break;
        case MdKind::text: el_.push_back({Rodzaj::akapit, b.text, {}, 0, false, false}); break;
        case MdKind::bullet: el_.push_back({Rodzaj::punkt, b.text, {}, 0, false, false}); break;
        case MdKind::number:
            // The number goes into komorki[0], where uloz reads it.
            el_.push_back({Rodzaj::numer, b.text, b.rows.isEmpty() ? QStringList{} : b.rows.first(), 0, false, false});
            break;
        case MdKind::quote: el_.push_back({Rodzaj::cytat, b.text, {}, 0, false, false}); break;
        case MdKind::divider: el_.push_back({Rodzaj::linia, {}, {}, 0, false, false}); break;
        case MdKind::code: el_.push_back({Rodzaj::kod, b.text, {}, 0, false, false}); break;
        case MdKind::table: {
            // A table with no rows or an empty header adds nothing.
            if (b.rows.isEmpty() || b.rows.first().isEmpty())
                break;
            // The header decides how many columns there are; longer rows lose their extra cells.
            const int kolumn = static_cast<int>(b.rows.first().size());
            // Example: with a 3-cell header, a row ["a"] becomes ["a", "", ""]. The flags mark the
            // header row (bold, shaded) and the last row (space below).
            for (qsizetype r = 0; r < b.rows.size(); ++r) {
                QStringList k = b.rows[r].mid(0, kolumn);
                while (k.size() < kolumn)
                    k.append(QString());
                el_.push_back({Rodzaj::wiersz, {}, k, kolumn, r == 0, r + 1 == b.rows.size()});
            }
            break;
        }
        }
    }
}

int WidokInstrukcji::szerokoscTresci() const
{
    // Viewport width minus both margins, capped at 880 and never below 40; a 600 px viewport gives
    // 568.
    return std::max(40, std::min(viewport()->width() - 2 * kBrzeg, kNajszerszy));
}

// The margin grows to centre the column once the viewport is wider than 880 plus margins.
int WidokInstrukcji::lewyBrzeg() const { return std::max(kBrzeg, (viewport()->width() - szerokoscTresci()) / 2); }

qsizetype WidokInstrukcji::zmierzone() const
{
    return static_cast<qsizetype>(std::count(dokladna_.begin(), dokladna_.end(), char(1)));
}

qint64 WidokInstrukcji::wysokoscTresci() const
{
    przeliczPozycje();
    // The last entry of y_ is the total content height.
    return y_.empty() ? 0 : y_.back();
}

qsizetype WidokInstrukcji::pierwszyWidoczny() const
{
    przeliczPozycje();
    return static_cast<qsizetype>(elementNa(verticalScrollBar()->value()));
}

QString WidokInstrukcji::tekstWersji() const { return wersja_ ? wersja_->text() : QString(); }

// Guesses a height without layout: lines = characters × average character width / width + 1, times
// em and a per-kind factor matching uloz's spacing. Example: 300 characters at 7 px in 560 px give
// 4 lines, and with an 18 px em a paragraph gets 4·18·1.25 + 9 = 99. Results are capped at 2^24 to
// stay within int.
int WidokInstrukcji::oszacuj(const Element& e, int em, int znak, int szerokosc) const
{
    const qint64 znakow = std::max<qint64>(1, e.tekst.size());
    const qint64 linii = std::max<qint64>(1, znakow * znak / std::max(1, szerokosc) + 1);
    const auto tekst = [&](qreal wsp) { return static_cast<int>(std::min<qreal>(static_cast<qreal>(linii) * em * wsp, 1 << 24)); };
    switch (e.rodzaj) {
    case Rodzaj::h1: return tekst(1.6) + 2 * em;
    case Rodzaj::h2: return tekst(1.35) + em * 3 / 2;
    case Rodzaj::h3: return tekst(1.15) + em;
    case Rodzaj::linia: return em;
    case Rodzaj::wiersz: return em + 2 * static_cast<int>(kOdstepKomorki) + 1;
    // Code is estimated from its newline count, not its length.
    case Rodzaj::kod: return static_cast<int>(std::min<qint64>((e.tekst.count(u'\n') + 1) * em * 5 / 4, 1 << 24)) + em;
    case Rodzaj::wersja: return 3 * em;
    default: return tekst(1.25) + em / 2;
    }
}

// Lays out element i at the current column width and font and touches no cache, so zmierz can call
// it for the height alone. Offsets are relative to the element's top, and the first element is
// shifted down by kGora at the end.
std::unique_ptr<WidokInstrukcji::Uklad> WidokInstrukcji::uloz(size_t i) const
{
    const Element& e = el_[i];
    auto u = std::make_unique<Uklad>();
    const qreal szer = szerokoscTresci();
    const QFont baza = font();
    const qreal em = QFontMetricsF(baza).height();
    QTextCharFormat format;
    format.setForeground(palette().color(QPalette::Text));
    // The first element gets no space above its heading.
    const bool pierwszy = i == 0;

    auto tekst = [&](const QString& t, const QFont& f, const QTextCharFormat& fmt, QPointF gdzie, qreal szerokosc, qreal linia) {
        auto l = tekstZRuchami(t, f, fmt);
        const qreal h = ulozLinie(*l, szerokosc, linia);
        u->teksty.push_back(std::move(l));
        u->pozycje.push_back(gdzie);
        return h;
    };

    switch (e.rodzaj) {
    case Rodzaj::h1:
    case Rodzaj::h2:
    case Rodzaj::h3: {
        const qreal razy = e.rodzaj == Rodzaj::h1 ? 1.6 : e.rodzaj == Rodzaj::h2 ? 1.35 : 1.15;
        // The space above a heading, in em: 1.2, 0.9 or 0.6 for levels 1 to 3.
        const qreal nad = pierwszy ? 0 : (e.rodzaj == Rodzaj::h1 ? 1.2 : e.rodzaj == Rodzaj::h2 ? 0.9 : 0.6) * em;
        QTextCharFormat f = format;
        f.setFontWeight(700);
        const qreal h = tekst(e.tekst, powiekszona(baza, razy, true), f, {0, nad}, szer, 1.25);
        u->wysokosc = static_cast<int>(std::ceil(nad + h + 0.35 * em));
        break;
    }
    case Rodzaj::akapit: {
        const qreal h = tekst(e.tekst, baza, format, {0, 0}, szer, 1.45);
        u->wysokosc = static_cast<int>(std::ceil(h + 0.6 * em));
        break;
    }
    case Rodzaj::punkt:
    case Rodzaj::numer: {
        // A bullet reserves the width of the bullet and two spaces; a number reserves the fixed 22
        // px column.
        const QString znacznik = e.rodzaj == Rodzaj::punkt ? QStringLiteral("•  ") : e.komorki.value(0) + u'.';
        const qreal kolumna =
            e.rodzaj == Rodzaj::punkt ? QFontMetricsF(baza).horizontalAdvance(znacznik) : qreal(kKolumnaNumeru);
        const qreal h = tekst(e.tekst, baza, format, {kolumna, 0}, szer - kolumna, 1.45);
        u->znacznik = znacznik;
        // The marker sits on the first line's baseline.
        const QTextLine pierwsza = u->teksty.back()->lineCount() > 0 ? u->teksty.back()->lineAt(0) : QTextLine();
        u->pozycjaZnacznika = QPointF(0, pierwsza.isValid() ? pierwsza.y() + pierwsza.ascent() : QFontMetricsF(baza).ascent());
        u->wysokosc = static_cast<int>(std::ceil(h + 0.3 * em));
        break;
    }
    case Rodzaj::cytat: {
        const qreal odstep = 8;
        // The text sits right of the 3 px bar and two 8 px gaps, with 8 px of padding above and
        // below.
        const qreal h = tekst(e.tekst, baza, format, {3 + 2 * odstep, odstep}, szer - 3 - 3 * odstep, 1.45);
        u->panel = QRectF(0, 0, szer, h + 2 * odstep);
        u->wysokosc = static_cast<int>(std::ceil(u->panel.height() + 0.6 * em));
        break;
    }
    case Rodzaj::linia:
        u->panel = QRectF(0, 0.5 * em, szer, 1);
        u->wysokosc = static_cast<int>(std::ceil(em + 1));
        break;
    case Rodzaj::kod: {
        const qreal odstep = 10;
        QString t = e.tekst;
        // Newlines become line separators so that each code line starts a new layout line.
        t.replace(u'\n', QChar::LineSeparator);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // With a pixel-sized base font, the fixed font keeps the system size.
        mono.setPointSizeF(baza.pointSizeF() > 0 ? baza.pointSizeF() * 0.95 : mono.pointSizeF());
        auto l = std::make_unique<QTextLayout>(t, mono);
        const qreal h = ulozLinie(*l, szer - 2 * odstep, 1.35);
        u->teksty.push_back(std::move(l));
        u->pozycje.push_back({odstep, odstep});
        u->panel = QRectF(0, 0, szer, h + 2 * odstep);
        u->wysokosc = static_cast<int>(std::ceil(u->panel.height() + 0.6 * em));
        break;
    }
    case Rodzaj::wiersz: {
        // The first column is 1.2 times as wide as each of the others.
        const qreal jednostka = szer / (e.kolumn + 0.2);
        QTextCharFormat f = format;
        if (e.naglowekTabeli)
            f.setFontWeight(700);
        QFont fk = baza;
        if (e.naglowekTabeli)
            fk.setWeight(QFont::Bold);
        qreal x = 0;
        qreal najwyzsza = 0;
        for (int k = 0; k < e.kolumn; ++k) {
            const qreal w = k == 0 ? 1.2 * jednostka : jednostka;
            najwyzsza = std::max(najwyzsza, tekst(e.komorki.value(k), fk, f, {x + kOdstepKomorki, kOdstepKomorki},
                                                  w - 2 * kOdstepKomorki, 1.3));
            u->komorki.push_back(QRectF(x, 0, w, 0));
            x += w;
        }
        // The row takes the height of its tallest cell, and every cell rectangle is stretched to
        // match.
        const qreal h = std::ceil(najwyzsza + 2 * kOdstepKomorki);
        for (QRectF& r : u->komorki)
            r.setHeight(h);
        u->wysokosc = static_cast<int>(h + (e.ostatniWiersz ? std::ceil(0.6 * em) : 0));
        break;
    }
    case Rodzaj::wersja: {
        // The rule sits at 0.8 em, and the label goes 0.5 em below it; ustawWersje recomputes the
        // same offset to place the label widget.
        u->panel = QRectF(0, 0.8 * em, szer, 1);
        const int etykieta = wersja_ ? wersja_->sizeHint().height() : static_cast<int>(em);
        u->pozycjaZnacznika = QPointF(0, 0.8 * em + 1 + 0.5 * em);
        u->wysokosc = static_cast<int>(std::ceil(0.8 * em + 1 + 0.5 * em + etykieta + 0.8 * em));
        break;
    }
    }
    if (pierwszy) {
        // The page starts a little below the screen's bar.
        const QPointF w(0, kGora);
        for (QPointF& p : u->pozycje)
            p += w;
        for (QRectF& r : u->komorki)
            r.translate(w);
        u->panel.translate(w);
        u->pozycjaZnacznika += w;
        u->wysokosc += kGora;
    }
    return u;
}

// Returns the cached layout or builds one. When 256 are held the whole cache is dropped, so a
// reference from an earlier call must not be used after this call. A height that differs from the
// recorded one marks the positions from i onward as stale.
const WidokInstrukcji::Uklad& WidokInstrukcji::ukladDla(size_t i)
{
    auto it = uklady_.find(i);
    if (it != uklady_.end())
        return *it->second;
    if (uklady_.size() >= kPamiecUkladow)
        uklady_.clear();
    auto u = uloz(i);
    if (!dokladna_[i] || wys_[i] != u->wysokosc) {
        if (wys_[i] != u->wysokosc)
            brudneOd_ = std::min(brudneOd_, i);
        wys_[i] = u->wysokosc;
        dokladna_[i] = 1;
    }
    return *uklady_.emplace(i, std::move(u)).first->second;
}

// Records the exact height without caching the layout, for background measuring.
void WidokInstrukcji::zmierz(size_t i)
{
    if (dokladna_[i])
        return;
    const int h = uloz(i)->wysokosc;
    if (h != wys_[i]) {
        wys_[i] = h;
        brudneOd_ = std::min(brudneOd_, i);
    }
    dokladna_[i] = 1;
}

// Recomputes the tops from the first changed element onward. The method is const so that read
// paths can call it, which requires y_ and brudneOd_ to be mutable.
void WidokInstrukcji::przeliczPozycje() const
{
    if (brudneOd_ >= el_.size())
        return;
    for (size_t i = brudneOd_; i < el_.size(); ++i)
        y_[i + 1] = y_[i] + wys_[i];
    brudneOd_ = el_.size();
}

// Example: with tops 0, 40, 90 and a total of 120, y = 40 gives element 1, and y = 200 gives
// element 2.
size_t WidokInstrukcji::elementNa(qint64 y) const
{
    if (el_.empty())
        return 0;
    // The last piece whose top is at or above y.
    const auto it = std::upper_bound(y_.begin(), y_.end() - 1, y);
    return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (it - y_.begin()) - 1));
}

// Refreshes the scroll range for the current total height, then sets the value so that element
// kotwica's top lies przesuniecie pixels above the viewport top. zmieniamPasek_ stays raised while
// the bar is changed here.
void WidokInstrukcji::zakotwicz(size_t kotwica, qint64 przesuniecie)
{
    przeliczPozycje();
    zmieniamPasek_ = true;
    odnowPasek();
    if (kotwica < el_.size())
        verticalScrollBar()->setValue(static_cast<int>(std::clamp<qint64>(y_[kotwica] + przesuniecie, 0, verticalScrollBar()->maximum())));
    zmieniamPasek_ = false;
    ustawWersje();
}

void WidokInstrukcji::odnowPasek()
{
    QScrollBar* p = verticalScrollBar();
    const int wys = viewport()->height();
    p->setPageStep(std::max(1, wys));
    p->setSingleStep(std::max(1, QFontMetrics(font()).height() * 2));
    // The range is capped at INT32_MAX / 2.
    p->setRange(0, static_cast<int>(std::clamp<qint64>(wysokoscTresci() - wys, 0, INT32_MAX / 2)));
}

void WidokInstrukcji::ustawWersje()
{
    if (!wersja_ || el_.empty())
        return;
    const size_t i = el_.size() - 1;
    const qreal em = QFontMetricsF(font()).height();
    // Mirrors the label offset from uloz's version case, adding kGora when the version is the only
    // element and subtracting the scroll value. The clamp keeps the int move in range.
    const qint64 y = y_[i] + (i == 0 ? kGora : 0) + static_cast<qint64>(std::lround(0.8 * em + 1 + 0.5 * em)) -
                     verticalScrollBar()->value();
    wersja_->resize(std::max(wersja_->sizeHint().width(), szerokoscTresci()), wersja_->sizeHint().height());
    wersja_->move(lewyBrzeg(), static_cast<int>(std::clamp<qint64>(y, -100000, 100000)));
}

// Restarts measuring: it remembers the top element and its offset, keeps the existing heights as
// estimates except on the first run, marks every element as unmeasured, empties the cache and
// restarts the timer from element 0.
void WidokInstrukcji::wszystkoOdNowa()
{
    // What was measured at the old width stays as the estimate until it is measured again.
    const bool pierwszyRaz = wys_.size() != el_.size() || y_.size() != el_.size() + 1;
    qint64 kotwica = 0, przesuniecie = 0;
    if (!pierwszyRaz && !el_.empty()) {
        przeliczPozycje();
        kotwica = static_cast<qint64>(elementNa(verticalScrollBar()->value()));
        przesuniecie = verticalScrollBar()->value() - y_[static_cast<size_t>(kotwica)];
    }
    if (pierwszyRaz) {
        wys_.resize(el_.size());
        const QFontMetrics fm(font());
        const int szerokosc = szerokoscTresci();
        for (size_t i = 0; i < el_.size(); ++i)
            wys_[i] = oszacuj(el_[i], fm.height(), fm.averageCharWidth(), szerokosc);
        y_.assign(el_.size() + 1, 0);
    }
    dokladna_.assign(el_.size(), 0);
    uklady_.clear();
    brudneOd_ = 0;
    czolo_ = 0;
    zgloszono_ = false;
    // The width is remembered so that paint and resize can detect a change.
    szerokoscUkladu_ = viewport()->width();
    zakotwicz(static_cast<size_t>(kotwica), przesuniecie);
    viewport()->update();
    pomiar_.start();
}

// The anchor is taken before measuring, so heights that change above the view do not move what the
// reader sees.
void WidokInstrukcji::mierzWTle()
{
    const qint64 wartosc = verticalScrollBar()->value();
    przeliczPozycje();
    const size_t kotwica = elementNa(wartosc);
    const qint64 przesuniecie = el_.empty() ? 0 : wartosc - y_[kotwica];
    QElapsedTimer zegar;
    zegar.start();
    // At least one element is measured per slice, even if it takes more than 8 ms.
    while (czolo_ < el_.size() && zegar.elapsed() < kPlasterMs) {
        zmierz(czolo_);
        ++czolo_;
    }
    // Skips elements that paint has already measured.
    while (czolo_ < el_.size() && dokladna_[czolo_])
        ++czolo_;
    zakotwicz(kotwica, przesuniecie);
    viewport()->update();
    if (czolo_ < el_.size()) {
        pomiar_.start();
    } else if (!zgloszono_) {
        zgloszono_ = true;
        emit wszystkoZmierzone();
    }
}

void WidokInstrukcji::paintEvent(QPaintEvent* ev)
{
    // A width change since the last layout restarts everything instead of painting stale layouts;
    // the restart requests another paint.
    if (szerokoscUkladu_ != viewport()->width()) {
        wszystkoOdNowa();
        return;
    }
    // The pieces in view are measured before they are drawn; when that moves what is below
    // the top piece, the view keeps its place on that piece.
    for (int proba = 0; proba < 3; ++proba) {
        przeliczPozycje();
        const qint64 gora = verticalScrollBar()->value();
        const size_t kotwica = elementNa(gora);
        const qint64 przesuniecie = el_.empty() ? 0 : gora - y_[kotwica];
        bool zmiana = false;
        for (size_t i = kotwica; i < el_.size() && y_[i] < gora + viewport()->height(); ++i) {
            const int przed = wys_[i];
            ukladDla(i);
            zmiana = zmiana || przed != wys_[i];
        }
        if (!zmiana)
            break;
        zakotwicz(kotwica, przesuniecie);
    }

    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const QRect obszar = ev->rect();
    const qint64 gora = verticalScrollBar()->value();
    // Draws from the element at the strip's top up to the first element that starts below the
    // strip.
    for (size_t i = elementNa(gora + obszar.top()); i < el_.size() && y_[i] - gora < obszar.bottom() + 1; ++i)
        rysuj(p, i, static_cast<qreal>(y_[i] - gora), obszar);
}

// Draws the kind's background first, then the bullet or number, then the text, all offset by the
// column's left margin and the element's top.
void WidokInstrukcji::rysuj(QPainter& p, size_t i, qreal y, const QRect& obszar)
{
    const Element& e = el_[i];
    const Uklad& u = ukladDla(i);
    const qreal x = lewyBrzeg();
    const QColor tekst = palette().color(QPalette::Text);
    QColor tlo = tekst;
    tlo.setAlphaF(0.05f);
    QColor krawedz = tekst;
    krawedz.setAlphaF(0.25f);

    switch (e.rodzaj) {
    case Rodzaj::cytat:
        p.fillRect(u.panel.translated(x, y), tlo);
        // A 3 px bar in the highlight colour runs down the quote's left edge.
        p.fillRect(QRectF(x, y + u.panel.top(), 3, u.panel.height()), palette().color(QPalette::Highlight));
        break;
    case Rodzaj::kod: {
        QPainterPath sciezka;
        sciezka.addRoundedRect(u.panel.translated(x, y), 6, 6);
        p.fillPath(sciezka, tlo);
        break;
    }
    case Rodzaj::linia:
    case Rodzaj::wersja:
        p.fillRect(u.panel.translated(x, y), krawedz);
        break;
    case Rodzaj::wiersz: {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(krawedz, 1));
        // Each cell draws its left and bottom edges, and header cells also their top edge. The
        // last cell's right edge closes the row, so stacked rows share borders without doubling
        // them.
        for (const QRectF& r : u.komorki) {
            const QRectF k = r.translated(x, y);
            if (e.naglowekTabeli)
                p.fillRect(k, tlo);
            p.drawLine(k.topLeft(), k.bottomLeft());
            p.drawLine(k.bottomLeft(), k.bottomRight());
            if (e.naglowekTabeli)
                p.drawLine(k.topLeft(), k.topRight());
        }
        if (!u.komorki.empty()) {
            const QRectF ost = u.komorki.back().translated(x, y);
            p.drawLine(ost.topRight(), ost.bottomRight());
        }
        p.restore();
        break;
    }
    default:
        break;
    }
    if (!u.znacznik.isEmpty() && (e.rodzaj == Rodzaj::punkt || e.rodzaj == Rodzaj::numer)) {
        p.setPen(tekst);
        p.setFont(font());
        p.drawText(QPointF(x, y) + u.pozycjaZnacznika, u.znacznik);
    }
    p.setPen(tekst);
    for (size_t t = 0; t < u.teksty.size(); ++t) {
        const QPointF gdzie = QPointF(x, y) + u.pozycje[t];
        // Only the lines in the repainted strip are drawn (a very long paragraph has thousands).
        u.teksty[t]->draw(&p, gdzie, {}, QRectF(obszar));
    }
}

void WidokInstrukcji::resizeEvent(QResizeEvent* ev)
{
    QAbstractScrollArea::resizeEvent(ev);
    // A new width means new layouts. A height-only change keeps every layout and only refreshes
    // the range, anchored on the top element.
    if (szerokoscUkladu_ != viewport()->width())
        wszystkoOdNowa();
    else {
        przeliczPozycje();
        const qint64 wartosc = verticalScrollBar()->value();
        const size_t kotwica = elementNa(wartosc);
        zakotwicz(kotwica, wartosc - y_[kotwica]);
    }
}

void WidokInstrukcji::scrollContentsBy(int, int)
{
    // The label widget moves with the content, and the whole viewport is repainted instead of
    // being scrolled.
    ustawWersje();
    viewport()->update();
}

void WidokInstrukcji::keyPressEvent(QKeyEvent* ev)
{
    // Home and End, with or without Ctrl, jump to the top and bottom. Space pages down only
    // without modifiers, and every other key goes to the base class.
    if (ev->modifiers() == Qt::NoModifier || ev->modifiers() == Qt::ControlModifier) {
        if (ev->key() == Qt::Key_Home) {
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
            return;
        }
        if (ev->key() == Qt::Key_End) {
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
            return;
        }
        if (ev->key() == Qt::Key_Space && ev->modifiers() == Qt::NoModifier) {
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(ev);
}

void WidokInstrukcji::changeEvent(QEvent* ev)
{
    QAbstractScrollArea::changeEvent(ev);
    if (ev->type() == QEvent::FontChange || ev->type() == QEvent::PaletteChange) {
        // Every height depends on the font; the old ones are poor estimates now.
        wys_.clear();
        wszystkoOdNowa();
    }
}

WidokInstrukcji* buildInstrukcja(const QString& tekst, const QString& wersja, QWidget* rodzic)
{
    // Parses the text and hands the blocks to a new view owned by rodzic.
    return new WidokInstrukcji(parseMarkdown(tekst), wersja, rodzic);
}
