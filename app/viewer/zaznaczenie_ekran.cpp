// The page view's text selection: the gestures that make it, its highlight, its menu and the
// hand-over to a note. The text itself is read on the render worker (tekst_strony).

#include "app/viewer/widok_stron_ekran.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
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

std::optional<std::pair<int, QPointF>> WidokStron::punktStrony(QPointF punktWidoku) const
{
    if (!gotowy_)
        return std::nullopt;
    const QPointF l = zWidokuDoUkladu(punktWidoku);
    const auto i = uklad_.stronaW(l);
    if (!i)
        return std::nullopt;
    return std::make_pair(*i + 1, ukladStrony(*i + 1).doPdf(l - uklad_.prostokat(*i).topLeft()));
}

QPointF WidokStron::naStronie(int s, QPointF punktWidoku) const
{
    const QPointF l = zWidokuDoUkladu(punktWidoku);
    return ukladStrony(s).doPdf(l - uklad_.prostokat(s - 1).topLeft());
}

void WidokStron::zaznacz(ZapytanieTekstu z)
{
    if (!gotowy_ || z.strona < 1 || z.strona > liczbaStron())
        return;
    z.numer = ++numerPytania_;
    renderer_.zapytajOTekst(z);
}

void WidokStron::poTekscie(quint64 klucz, const ZapytanieTekstu& z, const ZaznaczenieTekstu& wynik)
{
    // Answers of an earlier document, or overtaken by a newer answer, change nothing.
    if (klucz != klucz_ || z.numer <= numerOdpowiedzi_ || z.numer > numerPytania_)
        return;
    numerOdpowiedzi_ = z.numer;
    if (wynik.pusty())
        zaznaczenie_.reset();
    else
        zaznaczenie_ = wynik;
    viewport()->update();
    emit zaznaczenieZmienione();
    if (zaznaczanieTrwa())
        return;
    if (gestKonczySie_)
        zakonczGest();
    if (notatkaPoOdpowiedzi_) {
        notatkaPoOdpowiedzi_ = false;
        zaznaczenieDoNotatki();
    }
}

void WidokStron::zakonczGest()
{
    gestKonczySie_ = false;
    emit zaznaczenieZakonczone();
    if (zaznaczanie_.menuSamoczynne && zaznaczenie_)
        pokazMenuZaznaczenia(puszczenieGlobalne_);
}

void WidokStron::wyczyscZaznaczenie()
{
    // A question still out would bring the selection back.
    numerOdpowiedzi_ = numerPytania_;
    notatkaPoOdpowiedzi_ = false;
    if (!zaznaczenie_)
        return;
    zaznaczenie_.reset();
    viewport()->update();
    emit zaznaczenieZmienione();
}

void WidokStron::wyczyscTekst()
{
    mapyTekstu_.clear();
    mapyZamowione_.clear();
    zaznaczenie_.reset();
    kotwica_.reset();
    numerOdpowiedzi_ = numerPytania_;
    notatkaPoOdpowiedzi_ = false;
    if (gestKonczySie_) {
        gestKonczySie_ = false;
        emit zaznaczenieZakonczone();
    }
}

void WidokStron::kopiujZaznaczenie() const
{
    if (zaznaczenie_)
        QApplication::clipboard()->setText(zaznaczenie_->tekst);
}

QPointF WidokStron::punktNotatki(const ZaznaczenieTekstu& z) const
{
    const StronaPdf* st = strona(z.strona);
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

bool WidokStron::zaznaczenieDoNotatki()
{
    if (zaznaczanieTrwa()) {
        notatkaPoOdpowiedzi_ = true;
        return true;
    }
    if (!zaznaczenie_)
        return false;
    const ZaznaczenieTekstu z = *zaznaczenie_;
    wyczyscZaznaczenie();
    emit notatkaZZaznaczenia(z.strona, punktNotatki(z), z.tekst.trimmed());
    return true;
}

QMenu* WidokStron::pokazMenuZaznaczenia(QPoint globalny)
{
    if (!zaznaczenie_)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menuZaznaczenia"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<WidokStron> ja(this);
    const int s = zaznaczenie_->strona;
    QAction* kopiuj = menu->addAction(QStringLiteral("Kopiuj"), this, [ja] {
        if (ja)
            ja->kopiujZaznaczenie();
    });
    kopiuj->setObjectName(QStringLiteral("kopiuj"));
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
            ja->zaznaczenieDoNotatki();
    });
    notatka->setObjectName(QStringLiteral("notatka"));
    menu->popup(globalny);
    return menu;
}

void WidokStron::rysujZaznaczenie(QPainter& p, int s, const QPointF& lewyGorny)
{
    if (!zaznaczenie_ || zaznaczenie_->strona != s)
        return;
    const UkladStrony u = ukladStrony(s);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF& r : zaznaczenie_->obszary) {
        const QRectF naEkranie = QRectF(u.naEkran(r.topLeft()), u.naEkran(r.bottomRight())).normalized();
        p.fillRect(naEkranie.translated(lewyGorny), kKolorZaznaczenia);
    }
    p.restore();
}

void WidokStron::zamowMapyWidocznych(const QVector<int>& indeksy)
{
    QVector<int> brak;
    for (int i : indeksy)
        if (!mapyZamowione_.contains(i + 1)) {
            mapyZamowione_.insert(i + 1);
            brak.push_back(i + 1);
        }
    if (!brak.isEmpty())
        renderer_.zamowMapyTekstu(brak, false);
}

bool WidokStron::zaznaczanieWcisniete(QPointF punktWidoku)
{
    const auto ps = punktStrony(punktWidoku);
    if (!ps)
        return false;
    // The page's text must be known by the time a long press asks about it.
    if (!mapyTekstu_.contains(ps->first)) {
        mapyZamowione_.insert(ps->first);
        renderer_.zamowMapyTekstu({ps->first}, true);
        return false;
    }
    if (!zaznaczanie_.przeciagnieciem || !naTekscie(mapyTekstu_.value(ps->first), ps->second, kTolerancjaTekstuPt))
        return false;
    kotwica_ = ps;
    return true;
}

bool WidokStron::zaznaczaniePrzesuniete(QPointF punktWidoku)
{
    if (!kotwica_)
        return false;
    ZapytanieTekstu z;
    z.rodzaj = ZapytanieTekstu::Rodzaj::Zakres;
    z.strona = kotwica_->first;
    z.od = kotwica_->second;
    z.doPunktu = naStronie(kotwica_->first, punktWidoku);
    zaznacz(z);
    return true;
}

void WidokStron::zaznaczanieDlugie(QPointF punktWidoku)
{
    if (!zaznaczanie_.dlugimNacisnieciem || kotwica_)
        return;
    const auto ps = punktStrony(punktWidoku);
    if (!ps || !naTekscie(mapyTekstu_.value(ps->first), ps->second, kTolerancjaTekstuPt))
        return;
    kotwica_ = ps;
    ZapytanieTekstu z;
    z.rodzaj = ZapytanieTekstu::Rodzaj::Slowo;
    z.strona = ps->first;
    z.od = ps->second;
    zaznacz(z);
}

bool WidokStron::zaznaczaniePuszczone(QPoint globalny)
{
    if (!kotwica_)
        return false;
    kotwica_.reset();
    puszczenieGlobalne_ = globalny;
    if (zaznaczanieTrwa())
        gestKonczySie_ = true;
    else
        zakonczGest();
    return true;
}

void WidokStron::contextMenuEvent(QContextMenuEvent* e)
{
    if (zaznaczenie_) {
        pokazMenuZaznaczenia(e->globalPos());
        e->accept();
        return;
    }
    QAbstractScrollArea::contextMenuEvent(e);
}
