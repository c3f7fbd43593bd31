/*
 * Builds the name tables of a resource dictionary and merges a form's tables over its parent's.
 * zeSlownika follows references for the dictionary and its sub-dictionaries, keeping layer names
 * from Properties and object numbers from Font and XObject. zRodzicem copies the parent, and where
 * both define a key, this object's entry wins.
 */
#include "app/drawing/pdf_dokument.h"

namespace kelvaro::drawing {

namespace {

// A dictionary given directly or through a reference.
const Wartosc* slownikLubRef(Dokument& dok, const Wartosc* w)
{
    if (!w)
        return nullptr;
    if (w->jestSlownik())
        return w;
    if (w->jestRef())
        return dok.obiekt(w->ref());
    return nullptr;
}

} // namespace

Zasoby Zasoby::zeSlownika(Dokument& dok, const Wartosc* wartosc)
{
    Zasoby z;
    const Wartosc* slownik = slownikLubRef(dok, wartosc);
    if (!slownik)
        return z;
    // The sub-dictionaries themselves are often written as references; follow them.
    if (const Wartosc* wl = slownikLubRef(dok, slownik->pole("Properties"))) {
        // Copy: following references below may parse more objects.
        const std::vector<std::string> klucze = wl->klucze;
        const std::vector<Wartosc> wartosci = wl->elementy;
        for (std::size_t i = 0; i < klucze.size(); ++i) {
            const Wartosc* ocg = slownikLubRef(dok, &wartosci[i]);
            const Wartosc* nazwa = ocg ? ocg->pole("Name") : nullptr;
            // Entries whose Name is not a string are left out.
            if (nazwa && nazwa->jestCialo())
                z.wlasciwosci[klucze[i]] = tekstCiala(nazwa->tekst);
        }
    }
    if (const Wartosc* f = slownikLubRef(dok, slownik->pole("Font")))
        for (std::size_t i = 0; i < f->klucze.size(); ++i)
            if (f->elementy[i].jestRef())
                z.fonty[f->klucze[i]] = f->elementy[i].ref();
    if (const Wartosc* x = slownikLubRef(dok, slownik->pole("XObject")))
        for (std::size_t i = 0; i < x->klucze.size(); ++i)
            if (x->elementy[i].jestRef())
                z.obiektyZewnetrzne[x->klucze[i]] = x->elementy[i].ref();
    return z;
}

Zasoby Zasoby::zRodzicem(const Zasoby& rodzic) const
{
    Zasoby z = rodzic;
    for (const auto& [k, v] : wlasciwosci)
        z.wlasciwosci[k] = v;
    for (const auto& [k, v] : fonty)
        z.fonty[k] = v;
    for (const auto& [k, v] : obiektyZewnetrzne)
        z.obiektyZewnetrzne[k] = v;
    return z;
}

} // namespace kelvaro::drawing
