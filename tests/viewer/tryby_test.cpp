// The tool modes as one table: each row starts from a state, applies one switch and names
// the state after it and the steps the tools are asked to take.

#include "app/viewer/tryby.h"

#include <gtest/gtest.h>

namespace {

// Every flag on and edytowanaKreska set to 7: the start state for the row that switches
// measurement on.
TrybyWidoku wszystko()
{
    TrybyWidoku t;
    t.trybNotatek = t.trybZaznaczania = t.pisak = t.gumka = t.punktowo = true;
    t.trybPomieszczen = t.skalowanie = t.trybPomiaru = true;
    t.edytowanaKreska = 7;
    return t;
}

// Builds a state from member pointers. Flags that are not listed keep their default, and the
// edited line defaults to none.
TrybyWidoku z(std::initializer_list<bool TrybyWidoku::*> flagi, std::optional<int> kreska = std::nullopt)
{
    TrybyWidoku t;
    for (auto f : flagi)
        t.*f = true;
    t.edytowanaKreska = kreska;
    return t;
}

using T = TrybyWidoku;

TEST(Tryby, TabelaPrzelaczen)
{
    // punktowo is the third argument to przelacz; only the InkTryb row for point mode sets it
    // true.
    struct Wiersz {
        const char* opis;
        TrybyWidoku przed;
        Przelaczenie p;
        bool punktowo;
        TrybyWidoku po;
        SkutkiPrzelaczenia s;
    };
    // These effects are shared by the rows that switch one drawing mode on while others may be
    // active.
    SkutkiPrzelaczenia rysowanie;  // one drawing mode gives way to another
    rysowanie.resetEdycjiWierzcholkow = true;
    rysowanie.wylaczPomiar = true;

    // kom takes the effect set by value, so adding a message never changes the shared sets it
    // starts from.
    auto kom = [](SkutkiPrzelaczenia s, const char* k) { s.komunikat = QString::fromUtf8(k); return s; };
    SkutkiPrzelaczenia pisakOff;
    pisakOff.koniecEdycjiLinii = pisakOff.wyczyscHover = pisakOff.zakonczLamanaCicho = true;
    SkutkiPrzelaczenia pomOn;
    pomOn.wylaczPomiar = pomOn.koniecEdycjiLinii = pomOn.pokazObrysy = true;
    SkutkiPrzelaczenia pomOff;
    pomOff.zamknijEdytowanePomieszczenie = true;
    // ink adds the quiet end of a polyline to rysowanie. inkP and inkO differ only in
    // zapiszInkPunktowo, which matches the punktowo argument of their rows.
    SkutkiPrzelaczenia ink = rysowanie;
    ink.zakonczLamanaCicho = true;
    SkutkiPrzelaczenia inkP = ink, inkO = ink;
    inkP.zapiszInkPunktowo = true;
    inkO.zapiszInkPunktowo = false;

    const Wiersz t[] = {
        {"notatki wł. gasi rysowanie", z({&T::pisak, &T::gumka, &T::trybPomiaru, &T::punktowo}, 3),
         Przelaczenie::Notatki, false, z({&T::trybNotatek, &T::punktowo}, 3),
         kom(rysowanie, "Notatki WŁĄCZONE - przytrzymaj palec na planie")},
        {"notatki wył. tylko flaga", z({&T::trybNotatek, &T::trybPomiaru}), Przelaczenie::Notatki, false,
         z({&T::trybPomiaru}), kom({}, "Notatki wyłączone - plan tylko do przeglądania")},
        {"zaznaczanie wł.", z({&T::trybNotatek, &T::trybPomieszczen, &T::skalowanie}),
         Przelaczenie::Zaznaczanie, false, z({&T::trybZaznaczania}),
         kom(rysowanie, "Zaznaczanie tekstu: przytrzymaj na tekście, w menu wybierz \"Notatka\"")},
        {"zaznaczanie wył.", z({&T::trybZaznaczania, &T::pisak}), Przelaczenie::Zaznaczanie, false,
         z({&T::pisak}), kom({}, "Zaznaczanie wyłączone")},
        {"pisak wł.", z({&T::trybNotatek, &T::trybZaznaczania, &T::trybPomieszczen, &T::trybPomiaru}),
         Przelaczenie::Pisak, false, z({&T::pisak}), rysowanie},
        {"pisak wył. z górnego paska kończy łamaną i edycję linii", z({&T::pisak, &T::gumka, &T::punktowo}, 4),
         Przelaczenie::Pisak, false, z({&T::punktowo}), pisakOff},
        {"pisak wył. z dolnego paska nie zmienia nic więcej", z({&T::pisak, &T::gumka, &T::punktowo}, 4),
         Przelaczenie::PisakZPaska, false, z({&T::gumka, &T::punktowo}, 4), {}},
        {"pomieszczenia wł.", z({&T::pisak, &T::gumka, &T::trybNotatek, &T::trybPomiaru}, 2),
         Przelaczenie::Pomieszczenia, false, z({&T::trybPomieszczen}),
         kom(pomOn, "Pomieszczenia WŁĄCZONE - dotykaj narożników pomieszczenia, pierwszy punkt zamyka obrys")},
        {"pomieszczenia wył. zamyka edycję i skalowanie", z({&T::trybPomieszczen, &T::skalowanie}),
         Przelaczenie::Pomieszczenia, false, z({}), kom(pomOff, "Pomieszczenia wyłączone")},
        {"tryb pisaka punktowo", z({&T::gumka, &T::trybPomieszczen, &T::trybPomiaru}),
         Przelaczenie::InkTryb, true, z({&T::pisak, &T::punktowo}),
         kom(inkP, "Pisak PUNKTOWO: dotykaj wierzchołków łamanej, podwójne dotknięcie kończy")},
        {"tryb pisaka odręczny", z({&T::pisak, &T::punktowo, &T::trybZaznaczania}),
         Przelaczenie::InkTryb, false, z({&T::pisak}),
         kom(inkO, "Pisak ODRĘCZNY: rysujesz po planie, samo dotknięcie stawia kropkę")},
        {"gumka wł. włącza pisak", z({&T::trybNotatek, &T::trybZaznaczania, &T::trybPomieszczen}),
         Przelaczenie::Gumka, false, z({&T::gumka, &T::pisak, &T::trybPomieszczen}),
         kom({}, "Gumka WŁĄCZONA - dotknij kreski, aby ją usunąć")},
        {"gumka wył.", z({&T::gumka, &T::pisak}), Przelaczenie::Gumka, false, z({&T::pisak}),
         kom({}, "Gumka wyłączona - pisak rysuje")},
        {"kolor wyłącza gumkę", z({&T::gumka, &T::trybNotatek}), Przelaczenie::KolorPisaka, false,
         z({&T::pisak}), {}},
        {"grubość zostawia gumkę", z({&T::gumka, &T::trybZaznaczania}), Przelaczenie::GruboscPisaka, false,
         z({&T::gumka, &T::pisak}), {}},
        {"skalowanie w trybie pomieszczeń", z({}), Przelaczenie::Skalowanie, false,
         z({&T::trybPomieszczen, &T::skalowanie}), {}},
        {"pomiar wł. gasi narzędzia", wszystko(), Przelaczenie::PomiarWlaczony, false,
         z({&T::punktowo, &T::trybPomiaru}, 7), [] { SkutkiPrzelaczenia s; s.resetEdycjiWierzcholkow = true; return s; }()},
    };
    // Each row starts from its own copy. przelacz changes that copy in place and returns the
    // effects, so no row leaks into the next.
    for (const Wiersz& w : t) {
        TrybyWidoku stan = w.przed;
        const SkutkiPrzelaczenia s = przelacz(stan, w.p, w.punktowo);
        EXPECT_EQ(stan, w.po) << w.opis;
        // The actual message is appended, so a wrong text shows up in the failure output.
        EXPECT_EQ(s, w.s) << w.opis << " / " << s.komunikat.toStdString();
    }
}

TEST(Tryby, DwaPrzelaczeniaWracajaDoStanuPoczatkowegoFlagi)
{
    TrybyWidoku t;
    // Called without the punktowo argument, which has a default. From the default state, switching
    // notes on clears drawing flags that are already off; switching again clears the notes flag.
    przelacz(t, Przelaczenie::Notatki);
    przelacz(t, Przelaczenie::Notatki);
    EXPECT_EQ(t, TrybyWidoku{});
}

} // namespace
