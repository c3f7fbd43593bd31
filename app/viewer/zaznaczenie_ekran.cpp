/*
 * Selects text on one page at a time for the page view. Pointer events from the view's tool host
 * start a selection in one of two ways: a drag that begins on text, or a long press on a word.
 * Each step goes to the tile renderer as a numbered question, and the answers come back through
 * its signal to become the current selection, which is painted as a layer. Per-page maps of text
 * lines, also requested from the renderer, decide whether a point is on text. Question numbers
 * drop stale answers, and a release made while trwa() holds finishes its gesture only when a later
 * answer lands.
 */
#include "app/viewer/zaznaczenie_ekran.h"

#include "app/viewer/renderer_kafli.h"
#include "app/viewer/widok_stron_ekran.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace {
// Slack around text lines for the hit test, points.
constexpr double kTolerancjaTekstuPt = 1.0;
const QColor kKolorZaznaczenia(0x21, 0x96, 0xF3, 90);
} // namespace

// Maps are kept per page only when their key matches the view's current document, and a later map
// for the same page replaces the earlier one.
ZaznaczanieTekstu::ZaznaczanieTekstu(WidokStron& widok, RendererKafli& renderer)
    : widok_(widok), renderer_(renderer)
{
    connect(&renderer_, &RendererKafli::tekstGotowy, this, &ZaznaczanieTekstu::poTekscie);
    connect(&renderer_, &RendererKafli::mapaTekstuGotowa, this, [this](quint64 k, int s, QVector<QRectF> m) {
        if (k == widok_.klucz())
            mapyTekstu_.insert(s, std::move(m));
    });
}

ZaznaczanieTekstu::~ZaznaczanieTekstu() = default;

// A point inside the current selection on that page does not count, so a press on already selected
// text is told apart from a press on plain text.
bool ZaznaczanieTekstu::naNiezaznaczonymTekscie(int strona, QPointF punkt) const
{
    const bool zaznaczony = zaznaczenie_ && zaznaczenie_->strona == strona && zaznaczenie_->zawiera(punkt);
    return !zaznaczony && naTekscie(mapyTekstu_.value(strona), punkt);
}

void ZaznaczanieTekstu::zaznacz(ZapytanieTekstu z)
{
    // Questions for a view that is not ready, or for a page outside 1..liczbaStron(), are dropped
    // before they get a number.
    if (!widok_.gotowy() || z.strona < 1 || z.strona > widok_.liczbaStron())
        return;
    // Numbers only grow. poTekscie takes an answer only if it is newer than the last accepted and
    // not above the last asked. For example, with 5, 6 and 7 asked and 7 already accepted, a late
    // 6 fails 6 <= 7 and is dropped.
    z.numer = ++numerPytania_;
    renderer_.zapytajOTekst(z);
}

void ZaznaczanieTekstu::poTekscie(quint64 klucz, const ZapytanieTekstu& z, const ZaznaczenieTekstu& wynik)
{
    // Answers of an earlier document, or overtaken by a newer answer, change nothing.
    if (klucz != widok_.klucz() || z.numer <= numerOdpowiedzi_ || z.numer > numerPytania_)
        return;
    numerOdpowiedzi_ = z.numer;
    if (wynik.pusty())
        zaznaczenie_.reset();
    else
        zaznaczenie_ = wynik;
    odswiez();
    emit zmienione();
    // While trwa() holds, both the end of a released gesture and a deferred note wait for a later
    // answer.
    if (trwa())
        return;
    if (gestKonczySie_)
        zakonczGest();
    if (notatkaPoOdpowiedzi_) {
        notatkaPoOdpowiedzi_ = false;
        doNotatki();
    }
}

void ZaznaczanieTekstu::zakonczGest()
{
    gestKonczySie_ = false;
    emit zakonczone();
    if (ustawienia_.menuSamoczynne && zaznaczenie_)
        pokazMenu(puszczenieGlobalne_);
}

void ZaznaczanieTekstu::wyczysc()
{
    // A question still out would bring the selection back.
    numerOdpowiedzi_ = numerPytania_;
    notatkaPoOdpowiedzi_ = false;
    if (!zaznaczenie_)
        return;
    zaznaczenie_.reset();
    odswiez();
    emit zmienione();
}

void ZaznaczanieTekstu::nowyDokument()
{
    // Everything per document is reset. Clearing the requested set means each page's map is asked
    // for again, and a gesture still waiting on an answer is ended here with zakonczone, but
    // without the menu.
    mapyTekstu_.clear();
    mapyZamowione_.clear();
    zaznaczenie_.reset();
    kotwica_.reset();
    numerOdpowiedzi_ = numerPytania_;
    notatkaPoOdpowiedzi_ = false;
    if (gestKonczySie_) {
        gestKonczySie_ = false;
        emit zakonczone();
    }
}

void ZaznaczanieTekstu::kopiuj() const
{
    if (zaznaczenie_)
        QApplication::clipboard()->setText(zaznaczenie_->tekst);
}

// Finds the selection's top-left as seen on screen. Each rectangle's corners go through the page
// layout at scale 1, the smallest x and the smallest y are kept, and the result is converted back
// to PDF space, whichever way the layout turns the PDF axes.
QPointF ZaznaczanieTekstu::punktNotatki(const ZaznaczenieTekstu& z) const
{
    const StronaPdf* st = widok_.strona(z.strona);
    if (!st || z.obszary.isEmpty())
        return {};
    const UkladStrony u = st->uklad(1.0);
    // Corners one by one: a rectangle of no size does not take part in QRectF::united.
    double x = std::numeric_limits<double>::infinity(), y = x;
    for (const QRectF& r : z.obszary)
        for (const QPointF& p : {r.topLeft(), r.bottomRight()}) {
            const QPointF e = u.naEkran(p);
            x = std::min(x, e.x());
            y = std::min(y, e.y());
        }
    return u.doPdf({x, y});
}

bool ZaznaczanieTekstu::doNotatki()
{
    // With an answer still out, the note is deferred to poTekscie and reported as handled.
    if (trwa()) {
        notatkaPoOdpowiedzi_ = true;
        return true;
    }
    if (!zaznaczenie_)
        return false;
    // The selection is copied first because wyczysc resets it before the signal is sent.
    const ZaznaczenieTekstu z = *zaznaczenie_;
    wyczysc();
    emit notatkaZZaznaczenia(z.strona, punktNotatki(z), z.tekst.trimmed());
    return true;
}

QMenu* ZaznaczanieTekstu::pokazMenu(QPoint globalny)
{
    if (!zaznaczenie_)
        return nullptr;
    // The view owns the menu, and it is deleted when it closes. The actions hold a QPointer so
    // they do nothing once the tool is gone, and "Zaznacz wszystko" keeps the page number from the
    // moment the menu opened.
    auto* menu = new QMenu(&widok_);
    menu->setObjectName(QStringLiteral("menuZaznaczenia"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<ZaznaczanieTekstu> ja(this);
    const int s = zaznaczenie_->strona;
    QAction* kopiujA = menu->addAction(QStringLiteral("Kopiuj"), this, [ja] {
        if (ja)
            ja->kopiuj();
    });
    kopiujA->setObjectName(QStringLiteral("kopiuj"));
    QAction* wszystko = menu->addAction(QStringLiteral("Zaznacz wszystko"), this, [ja, s] {
        if (ja) {
            ZapytanieTekstu z;
            z.rodzaj = ZapytanieTekstu::Rodzaj::Wszystko;
            z.strona = s;
            ja->zaznacz(z);
        }
    });
    wszystko->setObjectName(QStringLiteral("zaznaczWszystko"));
    menu->addSeparator();
    QAction* notatka = menu->addAction(QStringLiteral("Notatka"), this, [ja] {
        if (ja)
            ja->doNotatki();
    });
    notatka->setObjectName(QStringLiteral("notatka"));
    menu->popup(globalny);
    return menu;
}

void ZaznaczanieTekstu::rysuj(QPainter& p, int, const UkladStrony& u)
{
    // rysuj is reached only through warstwy, which offers this layer only when a selection exists
    // on that page. Each rectangle is normalized because the conversion to screen may swap its
    // corners.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF& r : zaznaczenie_->obszary)
        p.fillRect(QRectF(u.naEkran(r.topLeft()), u.naEkran(r.bottomRight())).normalized(), kKolorZaznaczenia);
}

QVector<WarstwaNarzedzia> ZaznaczanieTekstu::warstwy(int strona)
{
    if (!zaznaczenie_ || zaznaczenie_->strona != strona)
        return {};
    return {{MiejsceWarstwy::Zaznaczenie, this}};
}

void ZaznaczanieTekstu::zamowMapy(const QVector<int>& strony)
{
    QVector<int> brak;
    // Each page is requested at most once per document, and the page is marked before its map
    // arrives, so repeated paints do not ask again.
    for (int s : strony)
        if (!mapyZamowione_.contains(s)) {
            mapyZamowione_.insert(s);
            brak.push_back(s);
        }
    if (!brak.isEmpty())
        renderer_.zamowMapyTekstu(brak, false);
}

bool ZaznaczanieTekstu::zdarzenie(const ZdarzenieStrony& z)
{
    switch (z.rodzaj) {
    case RodzajZdarzenia::Wcisniecie:
        return z.przycisk == Qt::LeftButton && wcisniete(z);
    case RodzajZdarzenia::Ruch: {
        // Moves matter only once a press on text or a long press has set the anchor. Below the
        // 4-pixel threshold the move is still taken, so the view does not pan; past it, each move
        // asks for the range from the anchor to the current point on the anchor's page.
        if (!kotwica_)
            return false;
        if ((z.punktWidoku - wcisniecie_).manhattanLength() > 4)
            przesunieto_ = true;
        if (!przesunieto_)
            return true;
        ZapytanieTekstu q;
        q.rodzaj = ZapytanieTekstu::Rodzaj::Zakres;
        q.strona = kotwica_->first;
        q.od = kotwica_->second;
        q.doPunktu = z.punkt;
        zaznacz(q);
        return true;
    }
    case RodzajZdarzenia::Puszczenie:
        return puszczone(z);
    case RodzajZdarzenia::Anulowanie:
        kotwica_.reset();
        return true;
    case RodzajZdarzenia::DlugieNacisniecie:
        przytrzymano_ = true;
        return dlugie(z);
    case RodzajZdarzenia::Stukniecie:
        // A tap beside the selection lets it go; the tap itself goes on (to a link).
        if (z.przycisk == Qt::LeftButton && zaznaczenie_ &&
            !(z.naStronie && zaznaczenie_->strona == z.strona && zaznaczenie_->zawiera(z.punkt)))
            wyczysc();
        return false;
    case RodzajZdarzenia::KlikWtorny:
        // A secondary click is taken only when there is a selection for the menu to show.
        return pokazMenu(z.globalny) != nullptr;
    case RodzajZdarzenia::Najechanie:
        return false;
    }
    return false;
}

bool ZaznaczanieTekstu::wcisniete(const ZdarzenieStrony& z)
{
    // The press state is reset even when the press is off the page, so an earlier gesture's flags
    // do not carry over.
    wcisniecie_ = z.punktWidoku;
    przesunieto_ = false;
    przytrzymano_ = false;
    if (!z.naStronie)
        return false;
    // The page's text must be known by the time a long press asks about it.
    if (!mapyTekstu_.contains(z.strona)) {
        // The page has no map yet, so it is requested and this press does not start a drag
        // selection; the view may pan instead.
        mapyZamowione_.insert(z.strona);
        renderer_.zamowMapyTekstu({z.strona}, true);
        return false;
    }
    // A drag selection starts only when it is enabled in the settings and the point lies within 1
    // point of a text line.
    if (!ustawienia_.przeciagnieciem || !naTekscie(mapyTekstu_.value(z.strona), z.punkt, kTolerancjaTekstuPt))
        return false;
    kotwica_ = std::make_pair(z.strona, z.punkt);
    return true;
}

bool ZaznaczanieTekstu::dlugie(const ZdarzenieStrony& z)
{
    // The long press is ignored when a drag anchor already exists, when it is off the page, or
    // when it is not on text.
    if (!ustawienia_.dlugimNacisnieciem || kotwica_ || !z.naStronie ||
        !naTekscie(mapyTekstu_.value(z.strona), z.punkt, kTolerancjaTekstuPt))
        return false;
    // Held on a word: the word is selected; a drag from there extends it, the release ends it.
    kotwica_ = std::make_pair(z.strona, z.punkt);
    ZapytanieTekstu q;
    q.rodzaj = ZapytanieTekstu::Rodzaj::Slowo;
    q.strona = z.strona;
    q.od = z.punkt;
    zaznacz(q);
    return true;
}

bool ZaznaczanieTekstu::puszczone(const ZdarzenieStrony& z)
{
    if (!kotwica_)
        return false;
    kotwica_.reset();
    // Pressed on text and let go in place: a tap, not a selection.
    if (!przesunieto_ && !przytrzymano_)
        return false;
    // The release position is stored so the automatic menu opens there, even if the gesture only
    // ends later in poTekscie.
    puszczenieGlobalne_ = z.globalny;
    if (trwa())
        gestKonczySie_ = true;
    else
        zakonczGest();
    return true;
}

bool ZaznaczanieTekstu::klawisz(const QKeyEvent& e)
{
    if (e.matches(QKeySequence::Copy) && zaznaczenie_) {
        kopiuj();
        return true;
    }
    return false;
}

bool ZaznaczanieTekstu::anuluj()
{
    // Returns whether there was anything to drop, either a selection or an answer still out; the
    // anchor is cleared either way.
    kotwica_.reset();
    const bool bylo = zaznaczenie_.has_value() || trwa();
    wyczysc();
    return bylo;
}
