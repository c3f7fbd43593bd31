// Rooms, labels and scale taken from hand-made drawing pages.
#include "app/drawing/pomieszczenia_import.h"

#include "pdf_budowa.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvaro::drawing;

namespace {

// About 28.35 pt, since the 1:50 case below expects 56.69 pt per metre and 56.69 × 50 / 100 gives
// 28.35.
constexpr double kSkala100 = kPunktowNaMetr / 100; // points per metre at 1:100

// Builds a closed outline as flat x,y pairs with y up: four corners counter-clockwise, then the
// first corner again, so every rectangle is ten floats.
std::vector<float> prostokat(double x, double y, double w, double h)
{
    return {float(x), float(y), float(x + w), float(y), float(x + w), float(y + h), float(x), float(y + h),
            float(x), float(y)};
}

// The default "f" is the PDF fill operator; the cases below pass "n" (path ended without painting)
// and "S" (stroke) to test which paint operators count as figures.
PdfKsztalt ksztalt(const char* warstwa, std::vector<std::vector<float>> sciezki, const char* op = "f")
{
    return PdfKsztalt{QString::fromUtf8(warstwa), std::move(sciezki), QString::fromLatin1(op)};
}

PdfTekst tekst(const char* warstwa, const char* t, double x, double y, double wielkosc = 5)
{
    return PdfTekst{QString::fromUtf8(warstwa), QString::fromUtf8(t), x, y, wielkosc};
}

// A 1000 × 1000 page makes shares easy to read: a 1000 × 600 outline covers 60 % of it.
PdfStrona strona(std::vector<PdfKsztalt> ksztalty, std::vector<PdfTekst> teksty = {}, double w = 1000,
                 double h = 1000)
{
    PdfStrona s;
    s.numer = 1;
    s.szerokosc = w;
    s.wysokosc = h;
    s.ksztalty = std::move(ksztalty);
    s.teksty = std::move(teksty);
    return s;
}

// Imports a one-page drawing with fallback colour 0x123456 and id counter 0, so ids start at 1;
// obrys and opis name a chosen outline or label layer, and nullopt leaves the choice to the
// defaults.
ImportPomieszczen importuj(PdfStrona s, std::optional<QString> obrys = std::nullopt,
                           std::optional<QString> opis = std::nullopt)
{
    PdfRysunek r;
    r.strony.push_back(std::move(s));
    return zRysunku(r, 0x123456, 0, obrys, opis);
}

// Designations come in the order of w.pomieszczenia; unlabelled rooms give empty strings.
QStringList oznaczenia(const ImportPomieszczen& w)
{
    QStringList o;
    for (const auto& p : w.pomieszczenia)
        o << p.pomieszczenie.oznaczenie;
    return o;
}

QString q(const char* t) { return QString::fromUtf8(t); }

// ---- the edge cases of extraction, one table ----

struct PrzypadekImportu {
    const char* nazwa;
    PdfStrona strona;
    QStringList oznaczenia;    // in import order
    // Counts are taken after cleaning, so a rectangle whose last point repeats the first has 4.
    std::vector<int> wierzcholki;
    QString komunikat;         // one of the warnings ("" when none is asked for)
};

class Import : public ::testing::TestWithParam<PrzypadekImportu> {};

TEST_P(Import, pomieszczeniaIKomunikaty)
{
    const PrzypadekImportu& p = GetParam();
    const ImportPomieszczen w = importuj(p.strona);
    // On failure the warnings are printed to show why extraction differed.
    EXPECT_EQ(oznaczenia(w), p.oznaczenia) << w.komunikaty.join('\n').toStdString();
    std::vector<int> wierzcholki;
    for (const auto& r : w.pomieszczenia)
        wierzcholki.push_back(r.pomieszczenie.liczbaWierzcholkow());
    EXPECT_EQ(wierzcholki, p.wierzcholki);
    if (!p.komunikat.isEmpty()) {
        EXPECT_TRUE(w.komunikaty.contains(p.komunikat)) << w.komunikaty.join('\n').toStdString();
    }
    // Ids follow import order from counter 0: the n-th room gets id n, with no gaps where figures
    // were dropped.
    for (std::size_t i = 0; i < w.pomieszczenia.size(); ++i)
        EXPECT_EQ(w.pomieszczenia[i].pomieszczenie.id, static_cast<int64_t>(i + 1));
}

const char* kObszar = "el__arch_pomieszczenia_obszar";
const char* kParametry = "el__arch_pomieszczenia_parametry";

INSTANTIATE_TEST_SUITE_P(
    Krawedzie, Import,
    ::testing::Values(
        PrzypadekImportu{"bezWarstw",
                         strona({ksztalt("", {prostokat(100, 100, 100, 100)})}),
                         {}, {},
                         q("PDF nie ma warstw (skan albo wydruk „spłaszczony”) — nie ma czego zaimportować")},
        PrzypadekImportu{"budynek60procent",
                         strona({ksztalt(kObszar, {prostokat(0, 0, 1000, 600)})}),
                         {}, {},
                         q("Warstwa obrysów zawiera tylko obrys budynku (1 figura) — brak obrysów poszczególnych "
                           "pomieszczeń")},
        // The building takes 40 % of the page: it and the room inside it stay, the room outside goes.
        PrzypadekImportu{"budynek40procent",
                         strona({ksztalt(kObszar, {prostokat(0, 0, 1000, 400), prostokat(100, 100, 100, 100),
                                                   prostokat(100, 600, 100, 100)})}),
                         {q(""), q("")}, {4, 4},
                         q("2 obrysy bez numeru i nazwy na rysunku — dostaną opis „pomieszczenie #id”")},
        PrzypadekImportu{"figura15pt2Odrzucona",
                         strona({ksztalt(kObszar, {prostokat(10, 10, 3, 5), prostokat(100, 100, 50, 50)})}),
                         {q("")}, {4},
                         q("1 obrys bez numeru i nazwy na rysunku — dostaną opis „pomieszczenie #id”")},
        PrzypadekImportu{"powtorzonyPunktZamykajacy",
                         strona({ksztalt(kObszar, {{100, 100, 200, 100, 200, 200, 100, 200, 100, 100, 100.004f, 100}})}),
                         {q("")}, {4}, q("")},
        PrzypadekImportu{"kolejnoscNaturalna",
                         strona({ksztalt(kObszar, {prostokat(100, 700, 100, 100), prostokat(100, 400, 100, 100),
                                                   prostokat(100, 100, 100, 100)})},
                                {tekst("pomieszczenia_numer", "1.10", 120, 750), tekst("pomieszczenia_numer", "1.02", 120, 450),
                                 tekst("pomieszczenia_numer", "1.3", 120, 150)}),
                         {q("1.02"), q("1.3"), q("1.10")}, {4, 4, 4}, q("")},
        // Without numbers: top of the page first, then left to right.
        PrzypadekImportu{"bezNumerowOdGory",
                         strona({ksztalt(kObszar, {prostokat(400, 100, 100, 100), prostokat(100, 100, 100, 100),
                                                   prostokat(600, 700, 100, 100)})},
                                {tekst("pomieszczenia_nazwa", "Dolny prawy", 420, 150),
                                 tekst("pomieszczenia_nazwa", "Dolny lewy", 120, 150),
                                 tekst("pomieszczenia_nazwa", "Górny", 620, 750)}),
                         {q("Górny"), q("Dolny lewy"), q("Dolny prawy")}, {4, 4, 4}, q("")},
        PrzypadekImportu{"tylkoSciezkiBezMalowania",
                         strona({ksztalt(kObszar, {prostokat(100, 100, 100, 100)}, "n")}),
                         {}, {}, q("Na warstwie obrysów nie ma zamkniętych figur — brak czego importować")},
        PrzypadekImportu{"odcinkiToNieFigury",
                         strona({ksztalt(kObszar, {{100, 100, 200, 200}}, "S")}),
                         {}, {}, q("Na warstwie obrysów nie ma zamkniętych figur — brak czego importować")},
        // A self-crossing bow tie keeps its (shoelace) area; a figure with a coordinate that
        // is no number and a flat one are dropped.
        PrzypadekImportu{"zdegenerowaneINaN",
                         strona({ksztalt(kObszar, {{100, 100, 300, 300, 300, 100, 100, 200},
                                                   {300, 300, std::numeric_limits<float>::quiet_NaN(), 300, 400, 400,
                                                    300, 400},
                                                   {500, 500, 600, 500, 700, 500},
                                                   {0, 0, std::numeric_limits<float>::infinity(), 0, 10, 10}})}),
                         {q("")}, {4}, q("")}),
    [](const auto& i) { return std::string(i.param.nazwa); });

TEST(Import, blokKuchniZParametramiIKolorem)
{
    const ImportPomieszczen w = importuj(
        strona({ksztalt(kObszar, {prostokat(100, 100, 200, 150)})},
               {tekst(kParametry, "Nr: 0.05", 120, 200), tekst(kParametry, "Nazwa: Kuchnia", 120, 193),
                tekst(kParametry, "12,5 m²", 120, 186), tekst(kParametry, "Hp: 0,85", 120, 179)}));
    ASSERT_EQ(w.pomieszczenia.size(), 1u);
    const Pomieszczenie& p = w.pomieszczenia[0].pomieszczenie;
    EXPECT_EQ(p.oznaczenie, q("0.05 Kuchnia"));
    // With a parameter block the room colour is expected to differ from the 0x123456 fallback.
    EXPECT_EQ(p.rgb, 0x7E57C2);
    const ParametryPomieszczenia oczekiwane{
        {q("Nr"), q("0.05")}, {q("Nazwa"), q("Kuchnia")}, {q("Powierzchnia"), q("12,5 m²")}, {q("Hp"), q("0,85")}};
    EXPECT_EQ(p.parametry, oczekiwane);
    EXPECT_EQ(w.warstwaObrysu, q(kObszar));
    EXPECT_EQ(w.warstwaOpisu, q(kParametry));
}

TEST(Import, poleWMetrachZeSkaliStronyIIdOdLicznika)
{
    // The outline is 10 m × 5 m at 1:100, so its area is 10 × 5 = 50 m²; the scale text lies on
    // the frame layer __xref_00.
    PdfStrona s = strona({ksztalt(kObszar, {prostokat(100, 100, 10 * kSkala100, 5 * kSkala100)})},
                         {tekst("__xref_00", "Skala 1:100", 900, 50)});
    PdfRysunek r;
    r.strony.push_back(s);
    s.numer = 2;
    s.teksty.clear(); // the second page has no scale of its own
    r.strony.push_back(s);
    // Counter 41 gives ids 42 and 43.
    const ImportPomieszczen w = zRysunku(r, 0x123456, 41);
    ASSERT_EQ(w.pomieszczenia.size(), 2u);
    ASSERT_TRUE(w.skala.has_value());
    EXPECT_EQ(w.skala->zrodlo, q("tabelka 1:100"));
    EXPECT_EQ(w.skala->mianownik(), 100);
    ASSERT_TRUE(w.pomieszczenia[0].poleM2.has_value());
    EXPECT_NEAR(*w.pomieszczenia[0].poleM2, 50.0, 0.01);
    // The scale found on page 1 is not carried to page 2, so its room has no area.
    EXPECT_FALSE(w.pomieszczenia[1].poleM2.has_value());
    EXPECT_EQ(w.pomieszczenia[0].pomieszczenie.id, 42);
    EXPECT_EQ(w.pomieszczenia[1].pomieszczenie.id, 43);
    EXPECT_EQ(w.pomieszczenia[1].pomieszczenie.page, 2);
    EXPECT_EQ(w.pomieszczenia[0].pomieszczenie.rgb, 0x123456);
    // Page 1 supplied a scale, so the missing-scale warning is not raised.
    EXPECT_FALSE(w.komunikaty.join('\n').contains(q("Nie znaleziono skali")));
}

// ---- layers ----

TEST(Warstwy, trzyPisownieNazwyWarstwyObrysow)
{
    // Underscore, hyphen, no separator and upper case are all accepted; a space is not, as the
    // check after the loop shows.
    for (const char* nazwa : {"pomieszczenia_obszar", "pomieszczenia-obszar", "POMIESZCZENIAOBSZAR"}) {
        SCOPED_TRACE(nazwa);
        EXPECT_EQ(domyslnaWarstwaObrysu({q("Ściany"), q(nazwa)}), q(nazwa));
        EXPECT_TRUE(pdfMaWarstwePomieszczen({q(nazwa)}));
        const ImportPomieszczen w = importuj(strona({ksztalt(nazwa, {prostokat(100, 100, 100, 100)})}));
        EXPECT_EQ(w.pomieszczenia.size(), 1u);
    }
    EXPECT_FALSE(pdfMaWarstwePomieszczen({q("pomieszczenia obszar"), q("obszar")}));
    // Of the two label layers in the list, the numer one is the expected default.
    EXPECT_EQ(domyslnaWarstwaOpisu({q("a"), q("X-POMIESZCZENIA-NUMER"), q("pomieszczenia_nazwa")}),
              q("X-POMIESZCZENIA-NUMER"));
    // With no conventional label layer there is no default.
    EXPECT_EQ(domyslnaWarstwaOpisu({q("a")}), std::nullopt);
}

TEST(Warstwy, rodzinaWybranejWarstwyOpisu)
{
    // The family is the part before "pomieszczenia_": with "A-" chosen, the nazwa, numer and
    // parametry layers of A match and those of B do not.
    const std::optional<QString> wybrana = q("A-pomieszczenia_nazwa");
    EXPECT_TRUE(opisPasuje(q("A-pomieszczenia_nazwa"), wybrana));
    EXPECT_TRUE(opisPasuje(q("A-pomieszczenia_numer"), wybrana));
    EXPECT_TRUE(opisPasuje(q("A-pomieszczenia_parametry"), wybrana));
    EXPECT_FALSE(opisPasuje(q("B-pomieszczenia_numer"), wybrana));
    EXPECT_FALSE(opisPasuje(q("A-opisy"), wybrana));
    // A chosen layer outside the convention is its own family.
    EXPECT_TRUE(opisPasuje(q("Opisy"), q("Opisy")));
    // A layer that starts with the chosen name and carries a pomieszczenia_ suffix belongs to it;
    // the bare suffix does not.
    EXPECT_TRUE(opisPasuje(q("Opisy pomieszczenia_numer"), q("Opisy")));
    EXPECT_FALSE(opisPasuje(q("pomieszczenia_numer"), q("Opisy")));
    // Without a choice every label layer counts.
    EXPECT_TRUE(opisPasuje(q("B-pomieszczenia_numer"), std::nullopt));
    EXPECT_FALSE(opisPasuje(q("Opisy"), std::nullopt));

    // End to end: the other family's label is not taken.
    const ImportPomieszczen w =
        importuj(strona({ksztalt(kObszar, {prostokat(100, 100, 100, 100)})},
                        {tekst("B-pomieszczenia_numer", "9.99", 110, 170), tekst("A-pomieszczenia_numer", "1.01", 110, 150),
                         tekst("A-pomieszczenia_nazwa", "Hol", 110, 144)}),
                 std::nullopt, q("A-pomieszczenia_nazwa"));
    // The B text at y 170 lies inside the 100..200 square but is filtered out; A's "1.01" and
    // "Hol", 6 pt apart, form one block joined as "1.01 Hol".
    EXPECT_EQ(oznaczenia(w), QStringList{q("1.01 Hol")});
}

TEST(Warstwy, komunikatyWybranychWarstw)
{
    // Only "Ściany" holds a figure; none of the layer names follows the outline convention.
    const PdfStrona s = strona({ksztalt("Ściany", {prostokat(0, 0, 10, 10)}), ksztalt("Drzwi", {}), ksztalt("a", {}),
                                ksztalt("b", {}), ksztalt("c", {}), ksztalt("d", {}), ksztalt("e", {})});
    // The first warning names the expected layer pattern and lists the layers present, ending in
    // an ellipsis.
    EXPECT_EQ(importuj(s).komunikaty.first(),
              q("Nie ma warstwy obrysów pomieszczeń (*_pomieszczenia_obszar) — są tylko: Drzwi, a, b, c, d, e…"));
    // Two absent chosen layers give two warnings first, the outline one before the label one.
    const ImportPomieszczen w = importuj(s, q("Obrysy"), q("Opisy"));
    EXPECT_EQ(w.komunikaty.mid(0, 2),
              (QStringList{q("Wybranej warstwy obrysu „Obrysy” nie ma w tym PDF-ie — wybierz inną warstwę"),
                           q("Wybranej warstwy opisu „Opisy” nie ma w tym PDF-ie — obrysy wejdą bez numerów i nazw")}));
    // The page has no __xref_00 layer and no 1:NN text, so the missing-scale warning appears.
    EXPECT_TRUE(w.komunikaty.contains(
        q("Nie znaleziono skali (warstwa __xref_00 bez podziałki i bez tabelki 1:NN) — pomieszczenia da się dodać, "
          "ale bez pól w m²")));
    // A layer chosen by hand need not follow the naming convention.
    EXPECT_EQ(importuj(s, q("Ściany")).pomieszczenia.size(), 1u);
}

TEST(Warstwy, kategorieWKolejnosciPojawienia)
{
    // Layers are listed in first-seen order across pages, from shapes and texts alike; "b" counts
    // two figures from two shapes, and the text on the unnamed layer "" adds no entry.
    PdfRysunek r;
    r.strony.push_back(strona({ksztalt("b", {}), ksztalt("a", {}), ksztalt("b", {})}, {tekst("c", "x", 0, 0)}));
    r.strony.push_back(strona({ksztalt("c", {})}, {tekst("a", "y", 0, 0), tekst("", "z", 0, 0)}));
    const auto w = warstwyRysunkuZKategoria(r);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].nazwa, q("b"));
    EXPECT_EQ(w[0].figur, 2);
    EXPECT_EQ(w[1].nazwa, q("a"));
    EXPECT_EQ(w[1].figur, 1);
    EXPECT_EQ(w[1].tekstow, 1);
    EXPECT_EQ(w[2].nazwa, q("c"));
    EXPECT_EQ(w[2].figur, 1);
    EXPECT_EQ(w[2].tekstow, 1);
}

// ---- labels ----

struct PrzypadekEtykiety {
    const char* nazwa;
    const char* warstwa;
    std::vector<const char*> linie;
    const char* numer;
    const char* nazwaPom;
    const char* rodzaj;
};

class Etykiety : public ::testing::TestWithParam<PrzypadekEtykiety> {};

TEST_P(Etykiety, numerINazwa)
{
    Blok b;
    double y = 100;
    for (const char* l : GetParam().linie)
        b.teksty.push_back(tekst(GetParam().warstwa, l, 10, y -= 6));
    const auto e = etykietaZBloku(b);
    if (!GetParam().rodzaj) {
        EXPECT_FALSE(e.has_value());
        return;
    }
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->numer, q(GetParam().numer));
    EXPECT_EQ(e->nazwa, q(GetParam().nazwaPom));
    EXPECT_EQ(e->rodzaj, q(GetParam().rodzaj));
}

// On the parameters layer only the leading digit run is the number, so "0.05 Kuchnia" gives "0"
// and ".05 Kuchnia"; on the numer layer the whole line is the number; on the nazwa layer "40 m2"
// is dropped; a lone area and lux value give no label; with explicit "NR:" fields on any layer the
// last one wins over "nr - 1".
INSTANTIATE_TEST_SUITE_P(
    Bloki, Etykiety,
    ::testing::Values(
        PrzypadekEtykiety{"dwieLinie", "pomieszczenia_parametry", {"K12", "Kuchnia"}, "K12", "Kuchnia", "parametry"},
        PrzypadekEtykiety{"jednaCyfraNaParametrach", "pomieszczenia_parametry", {"0.05 Kuchnia"}, "0", ".05 Kuchnia",
                          "parametry"},
        PrzypadekEtykiety{"calyNumerNaWarstwieNumerow", "pomieszczenia_numer", {"0.05 Kuchnia"}, "0.05 Kuchnia", "",
                          "numer"},
        PrzypadekEtykiety{"nazwaNaWarstwieNazw", "pomieszczenia_nazwa", {"Biuro 12", "40 m2"}, "", "Biuro 12", "nazwa"},
        PrzypadekEtykiety{"poleIZnakiBezOpisu", "pomieszczenia_parametry", {"12,5 m²", "300 lx"}, "", "", nullptr},
        PrzypadekEtykiety{"jawnePolaOstatniaWygrywa", "inna", {"nr - 1", "Opis: Hol", "NR: 2"}, "2", "Hol", "parametry"},
        PrzypadekEtykiety{"samaNazwa", "pomieszczenia_parametry", {"Korytarz"}, "", "Korytarz", "parametry"}),
    [](const auto& i) { return std::string(i.param.nazwa); });

// Expected: the second "Ezał" replaces the first (300 lx), the first bare lux value becomes
// Natężenie while "400 lux" is not kept, "m^2" becomes "m²", and the remaining plain lines join
// with " | " into Etykieta.
TEST(Etykiety, parametryZLiniiBloku)
{
    Blok b;
    for (const char* l : {"Biuro", "Ezał: 500 lx", "300 lx", "400 lux", "20 m^2", "Ezał: 300 lx", "IP 20"})
        b.teksty.push_back(tekst("pomieszczenia_parametry", l, 0, 0));
    const ParametryPomieszczenia oczekiwane{{q("Ezał"), q("300 lx")},
                                            {q("Natężenie"), q("300 lx")},
                                            {q("Powierzchnia"), q("20 m²")},
                                            {q("Etykieta"), q("Biuro | IP 20")}};
    EXPECT_EQ(parametryZBloku(b), oczekiwane);
    // Plain label: number and name are added as parameters.
    const auto e = etykietaZBloku(b);
    ASSERT_TRUE(e.has_value());
    // The name joins every line with spaces except the bare measurement lines; the labelled Ezał
    // lines are included.
    EXPECT_EQ(e->nazwa, q("Biuro Ezał: 500 lx Ezał: 300 lx IP 20"));
    // The name is also added as the last parameter, under the key "nazwa".
    EXPECT_EQ(e->parametry.back(), std::make_pair(q("nazwa"), e->nazwa));
}

TEST(Etykiety, blokiGrupowanePoOdstepach)
{
    // Two columns of lines 6 pt apart (size 5), and a line far below: three blocks.
    const std::vector<PdfTekst> teksty{tekst("n", "A1", 100, 200), tekst("n", "B1", 300, 200),
                                       tekst("n", "A2", 101, 194), tekst("n", "B2", 299, 194),
                                       tekst("n", "A3", 100, 150), tekst("n", "0", 0, 0, 0)};
    // Four blocks are asserted: the columns A and B are 200 pt apart, A3 is 44 pt below A2, and
    // the zero-size text at the origin stands alone.
    const auto bloki = grupujBloki(teksty);
    ASSERT_EQ(bloki.size(), 4u);
    EXPECT_EQ(bloki[0].teksty.size(), 2u);
    // Inside a block the texts keep their top-down order.
    EXPECT_EQ(bloki[0].teksty[1].tekst, q("A2"));
    EXPECT_EQ(bloki[1].teksty[1].tekst, q("B2"));
    EXPECT_EQ(bloki[2].teksty[0].tekst, q("A3"));
}

TEST(Etykiety, etykietaDlaObrysu)
{
    // The square spans 100..200: label b has both texts inside, c has one of two, and a has none.
    std::vector<Etykieta> e(3);
    e[0].blok.teksty = {tekst("n", "a", 500, 500)};
    e[1].blok.teksty = {tekst("n", "b", 110, 110), tekst("n", "b2", 120, 120)};
    e[2].blok.teksty = {tekst("n", "c", 150, 150), tekst("n", "c2", 300, 300)};
    const Wspolrzedne kwadrat{100, 100, 200, 100, 200, 200, 100, 200};
    EXPECT_EQ(etykietaDla(kwadrat, e), 1u); // two texts inside beat one
    // Outside, the nearest text origin to the centroid within 40 pt.
    const Wspolrzedne daleko{0, 0, 20, 0, 20, 20, 0, 20};
    // The centroid of daleko is (10,10); b at (45,10) and c at (10,45) are both 35 pt away.
    e[1].blok.teksty = {tekst("n", "b", 45, 10)};
    e[2].blok.teksty = {tekst("n", "c", 10, 45)};
    EXPECT_EQ(etykietaDla(daleko, e), 1u); // equal distance: the first label
    // Now the texts are 50 and 60 pt away, beyond 40, so no label is chosen.
    e[1].blok.teksty = {tekst("n", "b", 60, 10)};
    e[2].blok.teksty = {tekst("n", "c", 10, 70)};
    EXPECT_EQ(etykietaDla(daleko, e), std::nullopt);
}

TEST(Etykiety, porzadekNaturalny)
{
    // Digit runs compare by value: 02 < 3 < 10 and 2 < 10; "0.05" equals "0.5" because 05 and 5
    // are equal; letters ignore case; a prefix sorts first.
    EXPECT_LT(porownajNaturalnie(q("1.02"), q("1.3")), 0);
    EXPECT_LT(porownajNaturalnie(q("1.3"), q("1.10")), 0);
    EXPECT_LT(porownajNaturalnie(q("2"), q("10")), 0);
    EXPECT_EQ(porownajNaturalnie(q("0.05"), q("0.5")), 0);
    EXPECT_LT(porownajNaturalnie(q("a"), q("B")), 0);
    EXPECT_LT(porownajNaturalnie(q("1"), q("1a")), 0);
}

// ---- scale ----

TEST(Skala, najlepszyPodzial)
{
    // 283.5 pt over 10 m is 28.35 pt/m, which snaps exactly to 1:100.
    EXPECT_NEAR(*najlepszyPodzial({0, 283.5}, 10), kSkala100, 1e-9);
    // 290 pt gives 29.0 pt/m, 2.3 % off, and still snaps; 300 pt gives 30 pt/m and is refused; the
    // order of positions does not matter.
    EXPECT_NEAR(*najlepszyPodzial({290, 0}, 10), kSkala100, 1e-9); // 2.3 % off
    EXPECT_FALSE(najlepszyPodzial({0, 300}, 10).has_value());     // 5.5 % off
    EXPECT_FALSE(najlepszyPodzial({0}, 10).has_value());
    // The 5 pt gap is under the 8 pt minimum.
    EXPECT_FALSE(najlepszyPodzial({0, 5}, 0.1).has_value()); // pieces under 8 pt are no division
    // Positions within 0.6 pt are one; the nearer pair still decides.
    EXPECT_NEAR(*najlepszyPodzial({0, 0.5, 56.7, 56.9, 1000}, 1), kPunktowNaMetr / 50, 1e-9);
}

// The bar runs from x 100 to 100 + 2·odstep at y 100, with three 8 pt ticks at 0, odstep and
// 2·odstep; the label sits above the middle tick at y 110; all of it is stroked on __xref_00.
PdfStrona podzialka(const char* etykieta, double odstep)
{
    std::vector<std::vector<float>> odcinki{{100, 100, float(100 + 2 * odstep), 100}};
    for (int i = 0; i <= 2; ++i)
        odcinki.push_back({float(100 + i * odstep), 96, float(100 + i * odstep), 104});
    return strona({ksztalt("__xref_00", odcinki, "S")}, {tekst("__xref_00", etykieta, 100 + odstep, 110)});
}

TEST(Skala, zPodzialkiNaMalejStronie)
{
    // 5 m spans 5 × 28.35 pt, so the scale is 1:100.
    auto s = znajdzSkale(podzialka("5 m", 5 * kSkala100));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->mianownik(), 100);
    EXPECT_EQ(s->zrodlo, q("podziałka 5 m na __xref_00"));
    // Ticks 2 m apart at 1:100 labelled "2,5m" are a bar of 1:125.
    s = znajdzSkale(podzialka(" 2,5m ", 2 * kSkala100));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->mianownik(), 125);
    EXPECT_EQ(s->zrodlo, q("podziałka 2,5m na __xref_00"));
    // A label of zero length gives no scale, with or without a unit.
    EXPECT_FALSE(skalaZPodzialki(podzialka("0 m", 5 * kSkala100)).has_value());
    EXPECT_FALSE(skalaZPodzialki(podzialka("0", 5 * kSkala100)).has_value());
    // Without ticks the longest horizontal line near the label is the bar.
    PdfStrona bezKresek = strona({ksztalt("xref-00", {{100, 100, float(100 + 10 * kSkala100), 100.5f}}, "S")},
                                 {tekst("xref-00", "10 m", 150, 120)});
    // The hyphenated layer name xref-00 also counts, and a line rising 0.5 pt over about 283 pt is
    // still taken as horizontal.
    s = znajdzSkale(bezKresek);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->mianownik(), 100);
}

TEST(Skala, zTabelki)
{
    // With no frame layer, "SKALA 1:50" on Opis is still found: 2834.645 / 50 = 56.69.
    auto s = znajdzSkale(strona({}, {tekst("Opis", "SKALA 1:50", 800, 40)}));
    ASSERT_TRUE(s.has_value());
    EXPECT_NEAR(s->ptNaMetr, 56.69, 0.01);
    EXPECT_EQ(s->zrodlo, q("tabelka 1:50"));
    // The frame layer is looked at first.
    s = znajdzSkale(strona({}, {tekst("Opis", "1:50", 800, 40), tekst("xref_00", "1 : 200", 800, 20)}));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->mianownik(), 200);
    // Denominators 0, 1 and 999999 are refused, as is text with no 1:NN.
    for (const char* zla : {"Skala 1:0", "Skala 1:1", "Skala 1:999999", "bez skali"})
        EXPECT_FALSE(znajdzSkale(strona({}, {tekst("xref_00", zla, 800, 40)})).has_value()) << zla;
}

TEST(Wielokaty, czyszczenie)
{
    // (0.005, 0.005) is close enough to (0,0) to be dropped, and the closing repeat goes too,
    // leaving three points.
    EXPECT_EQ(oczyscWielokat({0, 0, 0.005f, 0.005f, 10, 0, 10, 10, 0, 0}), (Wspolrzedne{0, 0, 10, 0, 10, 10}));
    // A polygon whose points all coincide collapses to one point.
    EXPECT_EQ(oczyscWielokat({5, 5, 5, 5}), (Wspolrzedne{5, 5}));
}

// ---- bad input: many figures and texts, bounded work ----

TEST(ZleDane, piecdziesiatTysiecyFigurIDwadziesciaTysiecyTekstow)
{
    // 50000 squares of 90 pt are laid 250 per row at a 100 pt pitch, so 200 rows fill 25000 ×
    // 20000 pt of the page.
    PdfStrona s;
    s.numer = 1;
    s.szerokosc = 50000;
    s.wysokosc = 50000;
    PdfKsztalt obrysy = ksztalt(kObszar, {});
    for (int i = 0; i < 50000; ++i)
        obrysy.sciezki.push_back(prostokat((i % 250) * 100.0, (i / 250) * 100.0, 90, 90));
    s.ksztalty.push_back(std::move(obrysy));
    // Text i sits at (x+10, y+50) inside square i, so only the first 20000 squares are labelled.
    for (int i = 0; i < 20000; ++i)
        s.teksty.push_back(tekst("pomieszczenia_numer", std::to_string(i).c_str(), (i % 250) * 100.0 + 10,
                                 (i / 250) * 100.0 + 50));
    PdfRysunek r;
    r.strony.push_back(std::move(s));
    const ImportPomieszczen w = zRysunku(r, 0x123456, 0);
    ASSERT_EQ(w.pomieszczenia.size(), 50000u);
    // Numbered rooms sort naturally from "0" to "19999" ahead of the unlabelled ones; the other
    // 30000 raise the warning.
    EXPECT_EQ(w.pomieszczenia[0].pomieszczenie.oznaczenie, q("0"));
    EXPECT_EQ(w.pomieszczenia[19999].pomieszczenie.oznaczenie, q("19999"));
    EXPECT_EQ(w.pomieszczenia[20000].pomieszczenie.oznaczenie, q(""));
    EXPECT_TRUE(w.komunikaty.contains(q("30000 obrysy bez numeru i nazwy na rysunku — dostaną opis „pomieszczenie #id”")));
}

} // namespace
