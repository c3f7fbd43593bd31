/*
 * Finds the stored link under a page point and reacts to two kinds of events: a hover sets the
 * hand or arrow cursor, and a left tap on a page link emits its URI.
 */
#include "app/viewer/linki_stron_ekran.h"

#include "app/viewer/widok_stron_ekran.h"

LinkiStron::LinkiStron(WidokStron& widok) : widok_(widok) {}

LinkiStron::~LinkiStron() = default;

// The first link in the page's list whose area contains the point wins. Returns null for an
// unknown page or when no area matches.
const LinkPdf* LinkiStron::link(int strona, QPointF punkt) const
{
    const StronaPdf* s = widok_.strona(strona);
    if (!s)
        return nullptr;
    for (const LinkPdf& l : s->linki)
        if (l.obszar.contains(punkt))
            return &l;
    return nullptr;
}

bool LinkiStron::zdarzenie(const ZdarzenieStrony& z)
{
    switch (z.rodzaj) {
    case RodzajZdarzenia::Najechanie:
        // A hover is never claimed, so tools after this one still see it.
        widok_.viewport()->setCursor(z.naStronie && link(z.strona, z.punkt) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return false;
    case RodzajZdarzenia::Stukniecie:
        // Only a left-button tap inside the page can open a link. Every other event is left to the
        // remaining tools.
        if (z.przycisk != Qt::LeftButton || !z.naStronie)
            return false;
        if (const LinkPdf* l = link(z.strona, z.punkt)) {
            emit aktywowany(l->uri);
            return true;
        }
        return false;
    default:
        return false;
    }
}
