#pragma once
// The plan screen's tool modes as one state machine: every switch changes the flags at once and
// tells the tools what they have to do about it.

#include <QString>

#include <optional>

struct TrybyWidoku {
    bool trybNotatek = false;
    bool trybZaznaczania = false;
    bool pisak = false;
    bool gumka = false;
    bool punktowo = false;
    bool trybPomieszczen = false;
    bool skalowanie = false;
    bool trybPomiaru = false;
    std::optional<int> edytowanaKreska;

    bool operator==(const TrybyWidoku&) const = default;
};

enum class Przelaczenie {
    Notatki,         // top-bar notes toggle
    Zaznaczanie,     // top-bar text-selection toggle
    Pisak,           // top-bar pen toggle
    PisakZPaska,     // the bottom strip: pen off and nothing else
    Pomieszczenia,   // top-bar rooms toggle
    InkTryb,         // pen menu: free-hand or point-by-point
    Gumka,           // main menu "erase"
    KolorPisaka,     // an ink colour was chosen
    GruboscPisaka,   // an ink width was chosen
    Skalowanie,      // the scale pick starts
    PomiarWlaczony,  // measurement switched on by its own bar
    PomiarWylaczony,
};

// What the tools must do after a switch; the screen runs each requested step.
struct SkutkiPrzelaczenia {
    bool resetEdycjiWierzcholkow = false;  // room vertex editing
    bool wylaczPomiar = false;
    bool koniecEdycjiLinii = false;        // the point edit of a measured line ends
    bool wyczyscHover = false;
    bool zakonczLamanaCicho = false;       // a polyline being built is finished without a message
    bool pokazObrysy = false;              // outlines shown, preference "obrysy_pokaz" = true
    bool zamknijEdytowanePomieszczenie = false;
    std::optional<bool> zapiszInkPunktowo; // preference "ink_punktowo"
    QString komunikat;

    bool operator==(const SkutkiPrzelaczenia&) const = default;
};

// Applies one switch. `punktowo` is the chosen sub-mode for InkTryb and ignored otherwise.
SkutkiPrzelaczenia przelacz(TrybyWidoku& t, Przelaczenie p, bool punktowo = false);
