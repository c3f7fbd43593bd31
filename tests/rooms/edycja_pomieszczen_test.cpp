/*
 * Drives EdycjaPomieszczen through scripted gestures on a two-room scene and checks the outline
 * being drawn, vertex editing, menus and previews. Scena owns the room list and runs each gesture;
 * when an answer carries a change, Scena checks that the change starts from the plan's outline,
 * applies it to the list and notifies the editor, as the screen would. Each case starts from a
 * fresh Scena and judges the last answer and the last non-empty message. Further tests cover the
 * redraw threshold of previews, hiding, the recent-designation list, and a snapping grid that must
 * agree with a plain scan over all rooms.
 */
#include "app/rooms/edycja_pomieszczen.h"

#include <gtest/gtest.h>

#include <random>

// Rows name only the expectations they check; the rest stays unset on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Two pixels a point: 16 px close = 8 pt, 10 px wall tap = 5 pt, 12 px = 6 pt, 14 px snap = 7 pt.
constexpr double kZoom = 2.0;

// Flat x,y list of a square's four corners.
std::vector<double> kwadrat(double x0, double y0, double bok) { return {x0, y0, x0 + bok, y0, x0 + bok, y0 + bok, x0, y0 + bok}; }

// Each gesture maps to exactly one editor call in Scena::wykonaj.
enum class Gest { Stuk, Kontekst, Ruch, Chwyc, Ciagnij, Pusc, Zamknij, CofnijPunkt, Anuluj, Edycja, EdycjaDodaj, Przelacz, Gotowe, CofnijZmiany, Utworz };

// For Edycja and EdycjaDodaj, x carries the room id rather than a coordinate.
struct Krok {
    Gest g;
    int page = 1;
    double x = 0, y = 0;
};

// Optional fields are checked only when set. dialog, menu and pytaj are always compared, so
// leaving them unset means the last answer must not ask for them.
struct Oczekiwane {
    std::optional<std::vector<PunktPdf>> obrys;
    std::optional<int> strona;
    std::optional<QString> komunikat;  // the last message shown
    std::optional<int64_t> dialog;
    std::optional<int64_t> menu;
    bool pytaj = false;
    std::optional<Wspolrzedne> pokoj1;  // room 1's corners at the end
    std::optional<int> pokoi;
};

struct Przypadek {
    const char* opis;
    std::vector<Krok> kroki;
    Oczekiwane o;
};

// Room 1 at (100,100)-(200,200) and room 2 at (300,100)-(400,200), both on page 1.
class Scena {
public:
    // Rooms are 100 pt squares 100 pt apart, far enough that a tap never snaps to both.
    Scena()
    {
        lista.append(Pomieszczenie(1, 1, kwadrat(100, 100, 100), QStringLiteral("A"), 0x1565C0));
        lista.append(Pomieszczenie(2, 1, kwadrat(300, 100, 100), QStringLiteral("B"), 0x1565C0));
    }
    // Carries out what the answer asks of the screen: the change goes into the plan.
    OdpowiedzEdycji wykonaj(const Krok& k)
    {
        OdpowiedzEdycji o;
        const PunktPdf q{k.x, k.y};
        switch (k.g) {
        case Gest::Stuk: o = e.stukniecie(k.page, q, kZoom); break;
        case Gest::Kontekst: o = e.kontekst(k.page, q, kZoom); break;
        case Gest::Ruch: o = e.ruchMyszy(k.page, q, kZoom); break;
        case Gest::Chwyc: o = e.chwyc(k.page, q, kZoom); break;
        case Gest::Ciagnij: o = e.przeciagnij(k.page, q, kZoom); break;
        case Gest::Pusc: o = e.pusc(); break;
        case Gest::Zamknij: o = e.zamknij(); break;
        case Gest::CofnijPunkt: o = e.cofnijPunkt(); break;
        case Gest::Anuluj: o = e.anuluj(); break;
        case Gest::Edycja: o = e.otworzEdycje(static_cast<int64_t>(k.x), false); break;
        case Gest::EdycjaDodaj: o = e.otworzEdycje(static_cast<int64_t>(k.x), true); break;
        case Gest::Przelacz: o = e.przelaczDodawanie(); break;
        case Gest::Gotowe: o = e.zakonczEdycje(false); break;
        case Gest::CofnijZmiany: o = e.zakonczEdycje(true); break;
        // On success the new room is appended and the editor told. The message is stored even when
        // empty, so the loop below keeps the earlier one.
        case Gest::Utworz: {
            QString t;
            if (auto p = e.utworz(QStringLiteral(" Kuchnia "), 3, 0x1565C0, 99, &t)) {
                lista.append(*p);
                e.pomieszczeniaZmienione();
            }
            o.komunikat = t;
            break;
        }
        }
        // Applying the change to the list and then notifying is what lets later steps see moved or
        // added corners.
        if (o.zmiana) {
            for (Pomieszczenie& p : lista)
                if (p.id == o.zmiana->id) {
                    EXPECT_EQ(p.pts, o.zmiana->przed) << "a change starts from the plan's outline";
                    p.pts = o.zmiana->po;
                }
            e.pomieszczeniaZmienione();
        }
        return o;
    }
    QList<Pomieszczenie> lista;
    // Declared after lista, so the getter refers to a list that is already built.
    EdycjaPomieszczen e{[this]() -> const QList<Pomieszczenie>& { return lista; }};
};

TEST(EdycjaPomieszczen, EdgeCases)
{
    using G = Gest;
    // Coordinates default to 0 and page to 1, so most steps name only the gesture and a point.
    const auto K = [](G g, double x = 0, double y = 0, int page = 1) { return Krok{g, page, x, y}; };
    const Wspolrzedne oryginal = kwadrat(100, 100, 100);
    // At kZoom 2, a 16 px close radius is 8 pt, so (507.5,500) at 7.5 pt from the first corner
    // closes the outline. (150,96) is 4 pt from the wall y=100, inside the 5 pt wall tap, while
    // (150,94) at 6 pt starts an outline and snaps to (150,100) within 7 pt. (404,203) is 5 pt
    // from corner (400,200). The closed right triangle with 60 pt legs has area 60*60/2 = 1800
    // pt².
    const Przypadek przypadki[] = {
        {"a tap 15 px from the first corner of a 3-corner outline closes it",
         {K(G::Stuk, 500, 500), K(G::Stuk, 560, 500), K(G::Stuk, 560, 560), K(G::Stuk, 507.5, 500)},
         {.obrys = std::vector<PunktPdf>{{500, 500}, {560, 500}, {560, 560}}, .pytaj = true}},
        {"the same tap on a 2-corner outline adds a corner",
         {K(G::Stuk, 500, 500), K(G::Stuk, 560, 560), K(G::Stuk, 507.5, 500)},
         {.obrys = std::vector<PunktPdf>{{500, 500}, {560, 560}, {507.5, 500}}}},
        {"a tap 8 px from a wall opens that room",
         {K(G::Stuk, 150, 96)},
         {.obrys = std::vector<PunktPdf>{}, .dialog = 1}},
        {"a tap 12 px from a wall starts an outline whose corner snaps onto the wall",
         {K(G::Stuk, 150, 94)},
         {.obrys = std::vector<PunktPdf>{{150, 100}}, .strona = 1,
          .komunikat = QStringLiteral("Obrys: dotykaj kolejnych narożników. Dotknij pierwszego punktu, żeby zamknąć obrys")}},
        {"a new corner 10 px from a neighbour's corner lands on it exactly",
         {K(G::Stuk, 500, 500), K(G::Stuk, 404, 203)},
         {.obrys = std::vector<PunktPdf>{{500, 500}, {400, 200}}}},
        {"drawing on page 2 and tapping on page 3 is refused",
         {K(G::Stuk, 500, 500, 2), K(G::Stuk, 600, 500, 3)},
         {.obrys = std::vector<PunktPdf>{{500, 500}}, .strona = 2,
          .komunikat = QStringLiteral("Obrys rysujesz na stronie 2 — zamknij go albo anuluj, zanim przejdziesz na inną stronę")}},
        {"closing three corners on a line is refused as too small",
         {K(G::Stuk, 500, 500), K(G::Stuk, 550, 500), K(G::Stuk, 600, 500), K(G::Zamknij)},
         {.obrys = std::vector<PunktPdf>{{500, 500}, {550, 500}, {600, 500}},
          .komunikat = QStringLiteral("Obrys jest zbyt mały (pole prawie zerowe) — postaw wierzchołki szerzej")}},
        {"closing two corners asks for a third",
         {K(G::Stuk, 500, 500), K(G::Stuk, 550, 500), K(G::Zamknij)},
         {.komunikat = QStringLiteral("Obrys potrzebuje co najmniej 3 wierzchołków")}},
        {"a cancelled designation dialog keeps every corner",
         {K(G::Stuk, 500, 500), K(G::Stuk, 560, 500), K(G::Stuk, 560, 560), K(G::Zamknij)},
         {.obrys = std::vector<PunktPdf>{{500, 500}, {560, 500}, {560, 560}}, .strona = 1, .pytaj = true, .pokoi = 2}},
        {"an answered dialog makes the room and ends the outline",
         {K(G::Stuk, 500, 500), K(G::Stuk, 560, 500), K(G::Stuk, 560, 560), K(G::Zamknij), K(G::Utworz)},
         {.obrys = std::vector<PunktPdf>{}, .strona = 0,
          .komunikat = QStringLiteral("Pomieszczenie „Kuchnia” zapisane (1800 pt², 3 wierzchołków)"), .pokoi = 3}},
        {"undoing the only corner forgets the page",
         {K(G::Stuk, 500, 500, 2), K(G::CofnijPunkt), K(G::Stuk, 500, 500, 3)},
         {.obrys = std::vector<PunktPdf>{{500, 500}}, .strona = 3}},
        {"cancel discards the outline",
         {K(G::Stuk, 500, 500), K(G::Stuk, 560, 500), K(G::Anuluj)},
         {.obrys = std::vector<PunktPdf>{}, .strona = 0, .komunikat = QStringLiteral("Rysowanie obrysu anulowane")}},
        {"a right click inside a room opens its menu",
         {K(G::Kontekst, 150, 150)},
         {.menu = 1}},
        {"a right click 12 px outside a wall still finds the room",
         {K(G::Kontekst, 406, 150)},
         {.menu = 2}},
        {"a right click far from every room explains the menu",
         {K(G::Kontekst, 600, 600)},
         {.komunikat = QStringLiteral("Prawy przycisk na obrysie otwiera menu — edycja, usunięcie. Lista: ⋮ → Pomieszczenia")}},
        {"the menu stays shut while an outline is drawn",
         {K(G::Stuk, 500, 500), K(G::Kontekst, 150, 150)},
         {.obrys = std::vector<PunktPdf>{{500, 500}}}},
        {"dragging a corner onto its own room's wall does not snap",
         {K(G::Edycja, 1), K(G::Chwyc, 205, 205), K(G::Ciagnij, 203, 150), K(G::Pusc)},
         {.pokoj1 = Wspolrzedne{100, 100, 200, 100, 203, 150, 100, 200}}},
        {"dragging a corner 10 px from a neighbour's corner lands on it exactly",
         {K(G::Edycja, 1), K(G::Chwyc, 205, 205), K(G::Ciagnij, 296, 103), K(G::Pusc)},
         {.pokoj1 = Wspolrzedne{100, 100, 200, 100, 300, 100, 100, 200}}},
        {"a grab farther than 22 px from every corner moves nothing",
         {K(G::Edycja, 1), K(G::Chwyc, 150, 150), K(G::Ciagnij, 120, 120), K(G::Pusc)},
         {.pokoj1 = oryginal}},
        {"room taps are ignored while vertices are edited",
         {K(G::Edycja, 1), K(G::Stuk, 500, 500)},
         {.obrys = std::vector<PunktPdf>{}}},
        {"a corner is added on a wall",
         {K(G::EdycjaDodaj, 1), K(G::Stuk, 150, 103)},
         {.komunikat = QStringLiteral("Wierzchołek dodany: 4 → 5. Przeciągnij go, żeby poprawić, albo „Gotowe”"),
          .pokoj1 = Wspolrzedne{100, 100, 150, 100, 200, 100, 200, 200, 100, 200}}},
        {"a corner tap away from every wall is refused",
         {K(G::EdycjaDodaj, 1), K(G::Stuk, 150, 150)},
         {.komunikat = QStringLiteral("Dotknij linii obrysu — wierzchołek dodaje się tylko na ścianie"), .pokoj1 = oryginal}},
        {"a corner 0.3 pt from an existing one is refused",
         {K(G::EdycjaDodaj, 1), K(G::Stuk, 100.3, 98)},
         {.komunikat = QStringLiteral("Za blisko istniejącego narożnika — dotknij dalej na ścianie"), .pokoj1 = oryginal}},
        {"„Cofnij zmiany” after drags and added corners restores the outline exactly",
         {K(G::Edycja, 1), K(G::Chwyc, 200, 200), K(G::Ciagnij, 251.123, 260.77), K(G::Pusc), K(G::Przelacz),
          K(G::Stuk, 150, 101), K(G::Stuk, 100, 133.3), K(G::Przelacz), K(G::Chwyc, 100, 100), K(G::Ciagnij, 50, 40),
          K(G::Ciagnij, 295, 103), K(G::Pusc), K(G::CofnijZmiany)},
         {.komunikat = QStringLiteral("Zmiany wierzchołków cofnięte"), .pokoj1 = oryginal}},
        {"„Gotowe” keeps what was moved",
         {K(G::Edycja, 1), K(G::Chwyc, 200, 200), K(G::Ciagnij, 250, 260), K(G::Pusc), K(G::Gotowe), K(G::CofnijZmiany)},
         {.pokoj1 = Wspolrzedne{100, 100, 200, 100, 250, 260, 100, 200}}},
        {"vertex editing is refused while an outline is drawn",
         {K(G::Stuk, 500, 500), K(G::Edycja, 1)},
         {.komunikat = QStringLiteral("Najpierw zamknij albo anuluj rysowany obrys")}},
    };
    // Each case gets a fresh Scena, so no case depends on the order of the others.
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        Scena s;
        OdpowiedzEdycji ostatnia;
        QString komunikat;
        for (const Krok& k : p.kroki) {
            ostatnia = s.wykonaj(k);
            // Steps such as Utworz or Pusc may answer with no text, so the last non-empty message
            // is kept for the check.
            if (!ostatnia.komunikat.isEmpty())
                komunikat = ostatnia.komunikat;
        }
        if (p.o.obrys) {
            EXPECT_EQ(s.e.obrys(), *p.o.obrys);
        }
        if (p.o.strona) {
            EXPECT_EQ(s.e.stronaObrysu(), *p.o.strona);
        }
        if (p.o.komunikat) {
            EXPECT_EQ(komunikat, *p.o.komunikat);
        }
        EXPECT_EQ(ostatnia.dialogPomieszczenia, p.o.dialog);
        EXPECT_EQ(ostatnia.menuPomieszczenia, p.o.menu);
        EXPECT_EQ(ostatnia.pytajOOznaczenie, p.o.pytaj);
        if (p.o.pokoj1) {
            EXPECT_EQ(s.lista[0].pts, *p.o.pokoj1);
        }
        if (p.o.pokoi) {
            EXPECT_EQ(s.lista.size(), *p.o.pokoi);
        }
    }
}

TEST(EdycjaPomieszczen, PreviewsRedrawOnlyWhenTheyMoveTwoPixels)
{
    Scena s;
    s.wykonaj({Gest::Stuk, 1, 500, 500});
    EXPECT_TRUE(s.e.ruchMyszy(1, {520, 520}, kZoom).przerysuj);
    // 0.9 pt at zoom 2 is 1.8 px, under the 2 px threshold. 521.1 moves 2.2 px and does redraw.
    EXPECT_FALSE(s.e.ruchMyszy(1, {520.9, 520}, kZoom).przerysuj) << "1.8 px";
    EXPECT_TRUE(s.e.ruchMyszy(1, {521.1, 520}, kZoom).przerysuj);
    EXPECT_FALSE(s.e.ruchMyszy(2, {521.1, 300}, kZoom).przerysuj) << "another page";
    // caught by room 2's corner: held there, the room named
    EXPECT_TRUE(s.e.ruchMyszy(1, {404, 204}, kZoom).przerysuj);
    EXPECT_EQ(s.e.hover(), (PunktZPokojem{{400, 200}, int64_t{2}}));
    EXPECT_FALSE(s.e.ruchMyszy(1, {403, 203}, kZoom).przerysuj);

    Scena d;
    // Page 1 and x = 1: add-corner mode for room 1.
    d.wykonaj({Gest::EdycjaDodaj, 1, 1, 0});
    // (150,104) is 4 pt from the top wall, so the preview sits on it at (150,100). (150.5,103)
    // moves the preview only 0.5 pt, 1 px, so no redraw.
    EXPECT_TRUE(d.e.ruchMyszy(1, {150, 104}, kZoom).przerysuj);
    EXPECT_EQ(d.e.podgladDodania(), (PunktPdf{150, 100}));
    EXPECT_FALSE(d.e.ruchMyszy(1, {150.5, 103}, kZoom).przerysuj);
    EXPECT_TRUE(d.e.ruchMyszy(1, {150, 150}, kZoom).przerysuj) << "the preview goes";
    EXPECT_FALSE(d.e.podgladDodania());
}

TEST(EdycjaPomieszczen, HidingDropsTheOutlineAndEditing)
{
    Scena s;
    s.wykonaj({Gest::Stuk, 1, 500, 500});
    s.e.podswietl(1);
    // Hiding drops the half-drawn outline and the highlight, and taps do nothing until outlines
    // show again.
    s.e.ukryj();
    EXPECT_TRUE(s.e.obrys().empty());
    EXPECT_FALSE(s.e.podswietlone());
    EXPECT_FALSE(s.e.stukniecie(1, {600, 600}, kZoom).przerysuj) << "taps are ignored while hidden";
    // opening vertex editing shows outlines again
    const OdpowiedzEdycji o = s.e.otworzEdycje(1, false);
    EXPECT_TRUE(o.pokazObrysy);
    EXPECT_TRUE(s.e.obrysyWidoczne());
    EXPECT_EQ(o.skokDo, 1);
    EXPECT_EQ(o.komunikat, QStringLiteral("Wierzchołki „A”: przeciągaj narożniki — łapią rogi i ściany sąsiednich obrysów"));
    // the edited room deleted from elsewhere ends the editing
    s.lista.removeFirst();
    s.e.pomieszczeniaZmienione();
    EXPECT_FALSE(s.e.edytowane());
    EXPECT_EQ(s.e.obrysEdytowanego(), nullptr);
}

TEST(OstatnieOznaczenia, AnswerFirstNoRepeatsAtMostTwelve)
{
    QStringList l;
    // Fourteen answers pushed one at a time: newest first, capped at twelve, so P1 and P2 fall
    // off.
    for (int i = 1; i <= 14; ++i)
        l = ostatnieOznaczenia(l, QStringLiteral("P%1").arg(i));
    ASSERT_EQ(l.size(), 12);
    EXPECT_EQ(l.first(), QStringLiteral("P14"));
    EXPECT_EQ(l.last(), QStringLiteral("P3"));
    // The answer is trimmed, moved to the front and kept only once, so the length stays at twelve.
    l = ostatnieOznaczenia(l, QStringLiteral("  P7 "));
    EXPECT_EQ(l.size(), 12);
    EXPECT_EQ(l.first(), QStringLiteral("P7"));
    EXPECT_EQ(l.count(QStringLiteral("P7")), 1);
    EXPECT_EQ(ostatnieOznaczenia(l, QStringLiteral("   ")), l) << "an empty answer does not enter";
}

// A stored list that already breaks the rule (too long, repeats, blanks) is cut on read and on write.
TEST(OstatnieOznaczenia, StoredListIsCutOnReadAndOnWrite)
{
    QStringList zapisane;
    // Each value appears once plain and once with a leading space. A blank entry comes first, so
    // reading must trim, drop blanks and dedupe before cutting to twelve.
    for (int i = 1; i <= 20; ++i)
        zapisane << QStringLiteral("P%1").arg(i) << QStringLiteral(" P%1").arg(i);
    zapisane.prepend(QStringLiteral("  "));
    QStringList oczekiwane;
    for (int i = 1; i <= 12; ++i)
        oczekiwane << QStringLiteral("P%1").arg(i);
    EXPECT_EQ(ostatnieOznaczenia(zapisane), oczekiwane);
    // P5 moves to the front and its old place closes up, so the tail still ends at P12.
    const QStringList poOdpowiedzi = ostatnieOznaczenia(zapisane, QStringLiteral("P5"));
    ASSERT_EQ(poOdpowiedzi.size(), 12);
    EXPECT_EQ(poOdpowiedzi.first(), QStringLiteral("P5"));
    EXPECT_EQ(poOdpowiedzi.count(QStringLiteral("P5")), 1);
    EXPECT_EQ(poOdpowiedzi.last(), QStringLiteral("P12"));
    EXPECT_EQ(ostatnieOznaczenia(zapisane, QStringLiteral(" ")), oczekiwane) << "an empty answer still cuts";
}

// The grid answers exactly as the plain scan over every room, ties and skipped corners included.
TEST(IndeksPrzyciagania, AnswersAsThePlainScan)
{
    // A fixed seed makes every failing index reproducible.
    std::mt19937 los(7);
    std::uniform_real_distribution<double> u(0, 600);
    QList<Pomieszczenie> lista;
    for (int r = 0; r < 60; ++r) {
        std::vector<double> pts;
        // Rooms have 2 to 8 corners and alternate between pages 1 and 2, so page 3 has no rooms at
        // all.
        const int n = 2 + r % 7;
        for (int i = 0; i < 2 * n; ++i)
            pts.push_back(std::round(u(los)));  // whole numbers give many equal distances
        lista.append(Pomieszczenie(r + 1, 1 + r % 2, pts, {}, 0));
    }
    lista.append(Pomieszczenie(100, 1, lista[2].pts, {}, 0));  // a copy: ties between rooms
    for (int page : {1, 2, 3}) {
        const IndeksPrzyciagania ind(lista, page);
        for (int k = 0; k < 3000; ++k) {
            // Query points run about 60 pt beyond the rooms' range on both sides, so some lie
            // outside every outline.
            const PunktPdf p{std::round(u(los) * 1.2 - 60), std::round(u(los) * 1.2 - 60)};
            // Every fifth query uses a radius of 900, wide enough to reach every room. The others
            // use radii from 3 to 22.
            const double r = k % 5 == 0 ? 900 : 3 + k % 20;
            std::optional<int64_t> pomijaj;
            std::optional<PunktPdf> pomijajW;
            // Every third query skips one room by id, together with that room's first corner, as
            // when a corner of that room is dragged.
            if (k % 3 == 0) {
                const Pomieszczenie& z = lista[k % lista.size()];
                pomijaj = z.id;
                pomijajW = PunktPdf{z.pts[0], z.pts[1]};
            }
            const Przyciagniecie a = przyciagnijDoObrysow(p, page, lista, r, pomijaj, pomijajW);
            const Przyciagniecie b = ind.przyciagnij(p, r, pomijaj, pomijajW);
            ASSERT_EQ(a.punkt, b.punkt) << k;
            ASSERT_EQ(a.pomieszczenie, b.pomieszczenie) << k;
            ASSERT_EQ(a.wierzcholek, b.wierzcholek) << k;
        }
    }
    // Page 9 has no rooms, so both lookups must return null rather than a result from another
    // page.
    const IndeksPrzyciagania pusty(lista, 9);
    EXPECT_EQ(pusty.przyciagnij({5, 5}, 10).pomieszczenie, nullptr);
    EXPECT_EQ(pusty.najblizszaSciana({5, 5}, 10, true), nullptr);
}

} // namespace
