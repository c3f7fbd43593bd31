// Code entries in note texts, which come from other copies of a plan: any text gives entries
// with a code and a number, and every use of them copes with whatever they hold.
#include "app/model/kody.h"
#include "app/model/rekordy.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar)
{
    Note n;
    n.text = QString::fromUtf8(reinterpret_cast<const char*>(dane), static_cast<qsizetype>(rozmiar));
    const QList<WpisKodu> wpisy = wpisyKodow(n);
    for (const WpisKodu& w : wpisy) {
        if (w.kod.isEmpty() || w.numer.isEmpty())
            __builtin_trap();
        (void)kodMaPomiarSwiatla(w.kod);
        if (const auto nr = numerZPola(w.numer))
            (void)fmtKodNumer(*nr);
        (void)dopiszKod(n.text, w.kod, 7, w.wartosc);
    }
    Note k;
    k.text = kanonizujKody(n.text);
    (void)wpisyKodow(k);
    (void)widokNotatki(n.text);
    (void)typNotatki(n);
    (void)numerZPola(n.text);
    (void)normNumerKodu(n.text);
    KodStan stan;
    stan.scalNotatki({n});
    return 0;
}
