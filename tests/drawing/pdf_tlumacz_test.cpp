/*
 * Tests the content-stream interpreter (Tlumacz) through wczytajRysunekPdf on one-page documents
 * built by jednaStrona or PdfBudowa. Paths become PdfKsztalt point lists in page space after every
 * cm, q/Q and form Matrix has been applied. Text shows become PdfTekst entries with position, size
 * and text decoded through the font and ToUnicode CMap. Optional-content sections give shapes and
 * texts their layer name, and nested forms are cut off by a depth limit and a budget.
 * ZakresRysunku filters what is kept, while the per-page and per-layer counts stay complete.
 */
#include "app/drawing/pdf_font.h"
#include "app/drawing/pdf_tlumacz.h"
#include "app/drawing/pomieszczenia_pdf.h"

#include "pdf_budowa.h"

#include <gtest/gtest.h>

using namespace kelvaro::drawing;
using namespace kelvaro::drawing::testy;

namespace {

// Builds and reads a one-page PDF. On failure, or if the count is not exactly one page, it returns
// an empty page, so the caller's size assertions fail instead of indexing out of range.
PdfStrona strona(std::string_view tresc, std::string_view zasoby = "<< >>",
                 const std::vector<std::pair<int, std::string>>& dodatkowe = {})
{
    auto r = wczytajRysunekPdf(jednaStrona(tresc, zasoby, dodatkowe));
    EXPECT_TRUE(r.has_value());
    if (!r || r->strony.size() != 1)
        return {};
    return r->strony.front();
}

// Compares flat x,y lists within 1e-4. A size mismatch returns only from this helper, and the
// calling test goes on.
void porownajPunkty(const std::vector<float>& jest, const std::vector<double>& ma)
{
    ASSERT_EQ(jest.size(), ma.size());
    for (std::size_t i = 0; i < jest.size(); ++i)
        EXPECT_NEAR(jest[i], ma[i], 1e-4) << "index " << i;
}

struct PrzypadekSciezki {
    const char* nazwa;
    const char* tresc;
    // Each inner vector is one subpath, written flat as x0, y0, x1, y1, and so on.
    std::vector<std::vector<double>> sciezki; // of the single recorded shape
    const char* op;
};

class Sciezki : public ::testing::TestWithParam<PrzypadekSciezki> {};

TEST_P(Sciezki, jedenKsztalt)
{
    const PdfStrona s = strona(GetParam().tresc);
    ASSERT_EQ(s.ksztalty.size(), 1u);
    const PdfKsztalt& k = s.ksztalty.front();
    EXPECT_EQ(k.operatorMalowania, QString::fromLatin1(GetParam().op));
    EXPECT_EQ(k.warstwa, QString());
    ASSERT_EQ(k.sciezki.size(), GetParam().sciezki.size());
    for (std::size_t i = 0; i < k.sciezki.size(); ++i)
        porownajPunkty(k.sciezki[i], GetParam().sciezki[i]);
}

// Traces: in "cmSkladanie" the later cm acts first, so (1,0) becomes (11,0) and then, scaled by 2,
// (22,0). "re" yields five corners ending at its start, and "h" appends the start point. Lone
// moveto points are dropped. A missing or non-numeric operand reads as 0. Curves are split into 8
// segments: at t=0.5, (0,0),(0,8),(8,8),(8,0) gives 0.375·8+0.125·8 = 4 and 0.375·8+0.375·8 = 6. A
// "c" with no current point starts from (0,0) but leaves that point out.
INSTANTIATE_TEST_SUITE_P(
    Operatory, Sciezki,
    ::testing::Values(
        PrzypadekSciezki{"cmSkladanie", "2 0 0 2 0 0 cm 1 0 0 1 10 0 cm 0 0 m 1 0 l S", {{20, 0, 22, 0}}, "S"},
        PrzypadekSciezki{"bezPrzycinaniaN", "0 0 m 10 0 l n", {{0, 0, 10, 0}}, "n"},
        PrzypadekSciezki{"prostokat", "q 1 0 0 1 5 5 cm 0 0 10 20 re f Q", {{5, 5, 15, 5, 15, 25, 5, 25, 5, 5}}, "f"},
        PrzypadekSciezki{"zamkniecie", "0 0 m 10 0 l 10 10 l h b*", {{0, 0, 10, 0, 10, 10, 0, 0}}, "b*"},
        PrzypadekSciezki{"pojedynczyPunktOdrzucony", "5 5 m 0 0 m 1 1 l 7 7 m B", {{0, 0, 1, 1}}, "B"},
        PrzypadekSciezki{"liniaBezM", "3 4 l 5 6 l s", {{3, 4, 5, 6}}, "s"},
        PrzypadekSciezki{"dwieSciezki", "0 0 m 1 0 l 0 0 5 5 re F", {{0, 0, 1, 0}, {0, 0, 5, 0, 5, 5, 0, 5, 0, 0}}, "F"},
        PrzypadekSciezki{"brakOperandow", "m 4 l f*", {{0, 0, 4, 0}}, "f*"},
        PrzypadekSciezki{"zleOperandy", "/A (x) m 2 [1] l S", {{0, 0, 2, 0}}, "S"},
        PrzypadekSciezki{"bezier", "0 0 m 0 8 8 8 8 0 c S",
                         {{0, 0, 0.34375, 2.625, 1.25, 4.5, 2.53125, 5.625, 4.0, 6.0, 5.46875, 5.625, 6.75, 4.5,
                           7.65625, 2.625, 8.0, 0.0}}, "S"},
        PrzypadekSciezki{"bezierV", "0 0 m 8 8 8 0 v S",
                         {{0, 0, 0.34375, 0.328125, 1.25, 1.125, 2.53125, 2.109375, 4.0, 3.0, 5.46875, 3.515625,
                           6.75, 3.375, 7.65625, 2.296875, 8.0, 0.0}}, "S"},
        PrzypadekSciezki{"bezierY", "0 0 m 0 8 8 0 y S",
                         {{0, 0, 0.34375, 2.296875, 1.25, 3.375, 2.53125, 3.515625, 4.0, 3.0, 5.46875, 2.109375,
                           6.75, 1.125, 7.65625, 0.328125, 8.0, 0.0}}, "S"},
        PrzypadekSciezki{"bezierBezPunktu", "4 4 8 0 8 8 c S",
                         {{1.4921875, 1.1640625, 2.9375, 1.8125, 4.2890625, 2.1796875, 5.5, 2.5, 6.5234375,
                           3.0078125, 7.3125, 3.9375, 7.8203125, 5.5234375, 8.0, 8.0}}, "S"}),
    [](const auto& przypadek) { return std::string(przypadek.param.nazwa); });

// Paths marked by W or W* are not recorded, whatever painting operator follows.
TEST(Tlumacz, przycinanieNieJestRysowane)
{
    EXPECT_TRUE(strona("0 0 100 100 re W n").ksztalty.empty());
    EXPECT_TRUE(strona("0 0 100 100 re W* S").ksztalty.empty());
    // The clip flag is cleared by the end of the path: the next path is recorded.
    EXPECT_EQ(strona("0 0 100 100 re W n 0 0 m 5 5 l S").ksztalty.size(), 1u);
}

TEST(Tlumacz, qQPrzywracaCtm)
{
    // Surplus Q operators with nothing saved are ignored. The CTM is back to identity, so the
    // points stay unscaled.
    const PdfStrona s = strona("q 2 0 0 2 0 0 cm Q Q Q 0 0 m 1 1 l S");
    ASSERT_EQ(s.ksztalty.size(), 1u);
    porownajPunkty(s.ksztalty[0].sciezki[0], {0, 0, 1, 1});
}

// /oc1 and /oc2 refer to objects 5 and 6, and /Fm1 to form object 7 from obiektyWarstw.
const char* kZasobyWarstw =
    "<< /Properties << /oc1 5 0 R /oc2 6 0 R >> /XObject << /Fm1 7 0 R >> >>";

// In object 6, octal \347 is byte 0xE7, which reads as Latin-1 'ç' and gives "braço". /Length is
// computed from the form text, so any content fits.
std::vector<std::pair<int, std::string>> obiektyWarstw(const std::string& formularz)
{
    return {{5, "<< /Type /OCG /Name (pomieszczenia_nazwa) >>"},
            {6, "<< /Type /OCG /Name (bra\\347o) >>"},
            {7, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length " + std::to_string(formularz.size())
                 + " >>\nstream\n" + formularz + "\nendstream"}};
}

QStringList warstwyKsztaltow(const PdfStrona& s)
{
    QStringList w;
    for (const auto& k : s.ksztalty)
        w << k.warstwa;
    return w;
}

TEST(Tlumacz, sekcjeWarstw)
{
    // Expected per line. In the first line, the EMC inside q…Q leaves the "2 2" path on oc1, while
    // the "3 3" path after Q has no layer. /Span and /Tag sections, and the unknown /brak, keep
    // the enclosing layer. An inline dictionary supplies its /Name directly. Surplus EMC operators
    // are ignored. The text inside the first section gets its layer too.
    const std::string tresc =
        "/OC /oc1 BDC BT (Pokoj) Tj ET q 0 0 m 1 1 l S EMC 0 0 m 2 2 l S Q 0 0 m 3 3 l S EMC\n"
        "/OC /oc2 BDC 0 0 m 4 4 l S /Span <</ActualText (x)>> BDC 0 0 m 5 5 l S EMC\n"
        "/OC /brak BDC 0 0 m 6 6 l S EMC EMC\n"
        "/OC <</Name (inline)>> BDC 0 0 m 7 7 l S EMC /Tag BMC 0 0 m 8 8 l S EMC EMC EMC 0 0 m 9 9 l S";
    const PdfStrona s = strona(tresc, kZasobyWarstw, obiektyWarstw(""));
    ASSERT_EQ(s.teksty.size(), 1u);
    EXPECT_EQ(s.teksty[0].warstwa, QStringLiteral("pomieszczenia_nazwa"));
    EXPECT_EQ(warstwyKsztaltow(s),
              (QStringList{"pomieszczenia_nazwa", "pomieszczenia_nazwa", "", QString::fromUtf8("braço"),
                           QString::fromUtf8("braço"), QString::fromUtf8("braço"), "inline", "", ""}));
    // Listed sorted rather than in order of appearance, without duplicates and without the empty
    // name.
    EXPECT_EQ(s.warstwy(), (QStringList{QString::fromUtf8("braço"), "inline", "pomieszczenia_nazwa"}));
}

// The first form segment gets no layer even though the call sits inside oc1. The form's own oc2
// section resolves through the page resources. The cm of 2 turns (2,0) into (4,0).
TEST(Tlumacz, formularzWSekcjiNieDziedziczyWarstwy)
{
    const std::string formularz = "0 0 m 1 0 l S /OC /oc2 BDC 0 0 m 2 0 l S EMC";
    const PdfStrona s = strona("/OC /oc1 BDC 2 0 0 2 0 0 cm /Fm1 Do EMC", kZasobyWarstw, obiektyWarstw(formularz));
    EXPECT_EQ(warstwyKsztaltow(s), (QStringList{"", QString::fromUtf8("braço")}));
    ASSERT_EQ(s.ksztalty.size(), 2u);
    porownajPunkty(s.ksztalty[1].sciezki[0], {0, 0, 4, 0});
}

// The form Matrix acts before the page CTM: (0,0) goes to (100,50) and then, scaled by 3, to
// (300,150). Likewise (1,1) ends at (303,153).
TEST(Tlumacz, macierzFormularzaIZasobyRodzica)
{
    // The form's own resources name no layers: the page's map is used for its sections.
    std::vector<std::pair<int, std::string>> obiekty = obiektyWarstw("");
    const std::string formularz = "/OC /oc1 BDC 0 0 m 1 1 l S EMC";
    obiekty[2] = {7, "<< /Subtype /Form /Matrix [1 0 0 1 100 50] /Resources << /Font << >> >> /Length "
                         + std::to_string(formularz.size()) + " >>\nstream\n" + formularz + "\nendstream"};
    const PdfStrona s = strona("3 0 0 3 0 0 cm /Fm1 Do", kZasobyWarstw, obiekty);
    ASSERT_EQ(s.ksztalty.size(), 1u);
    EXPECT_EQ(s.ksztalty[0].warstwa, QStringLiteral("pomieszczenia_nazwa"));
    porownajPunkty(s.ksztalty[0].sciezki[0], {300, 150, 303, 153});
}

TEST(Tlumacz, formularzeZagniezdzoneDoGlebokosci8)
{
    // Forms 10..19 each draw one segment and invoke the next one.
    PdfBudowa b;
    b.obiekt(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .obiekt(2, "<< /Type /Pages /Kids [3 0 R] >>")
        .obiekt(3, "<< /Type /Page /Resources << /XObject << /X 10 0 R >> >> /Contents 4 0 R >>")
        .strumien(4, "", "/X Do");
    for (int i = 10; i < 20; ++i)
        b.strumien(i, "/Subtype /Form /Resources << /XObject << /X " + std::to_string(i + 1) + " 0 R >> >>",
                   "0 0 m " + std::to_string(i) + " 0 l S /X Do");
    const auto r = wczytajRysunekPdf(b.zbuduj());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->strony.size(), 1u);
    // Depths 1..8 are read: forms 10..17.
    ASSERT_EQ(r->strony[0].ksztalty.size(), 8u);
    // Point index 2 is the x of the segment's end, "i 0 l", which for form 17 is 17.
    EXPECT_EQ(r->strony[0].ksztalty.back().sciezki[0][2], 17);
}

TEST(Tlumacz, formularzWywolujacySiebieWieleRazyKonczySie)
{
    PdfBudowa b;
    b.obiekt(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .obiekt(2, "<< /Type /Pages /Kids [3 0 R] >>")
        .obiekt(3, "<< /Type /Page /Resources << /XObject << /X 10 0 R >> >> /Contents 4 0 R >>")
        .strumien(4, "", "/X Do")
        .strumien(10, "/Subtype /Form /Resources << /XObject << /X 10 0 R >> >>",
                  "0 0 m 1 1 l S /X Do /X Do /X Do /X Do /X Do /X Do /X Do /X Do /X Do /X Do");
    // Tlumacz keeps references to the document and to both output vectors, so they must outlive
    // it. Zasoby maps "X" to object 10, and kJednostkowa is the starting matrix.
    Dokument d(b.zbuduj());
    std::vector<PdfKsztalt> ksztalty;
    std::vector<PdfTekst> teksty;
    Tlumacz t(d, ksztalty, teksty);
    // With this budget the self-calling form (ten "Do" per run) ends after more than 10 and fewer
    // than 2000 shapes.
    t.ustawBudzetFormularzy(100000);
    Zasoby z;
    z.obiektyZewnetrzne["X"] = 10;
    t.strumien("/X Do", z, kJednostkowa);
    // 10^8 runs unbounded; the budget stops it after a few hundred.
    EXPECT_GT(ksztalty.size(), 10u);
    EXPECT_LT(ksztalty.size(), 2000u);
}

TEST(Tlumacz, tekstMacierzeIWielkosc)
{
    struct P {
        const char* tresc;
        double x, y, wielkosc;
    };
    // Traces: the Tm scale moves the origin but leaves the size at 10, while a cm scale of 3 gives
    // 30. The rotation cm maps (5,0) to (0,10), and its length-2 axis doubles 8 to 16. An all-zero
    // cm keeps (7,7) and size 9. Td is scaled by Tm: 10+2·5 = 20. With no Tf the size is 12. A
    // fresh BT starts again from the origin.
    const std::vector<P> przypadki = {
        {"BT /F1 10 Tf 2 0 0 2 100 100 Tm (A) Tj ET", 100, 100, 10},
        {"3 0 0 3 0 0 cm BT /F1 10 Tf 1 0 0 1 5 5 Tm (A) Tj ET", 15, 15, 30},
        {"0 2 -2 0 0 0 cm BT /F1 8 Tf 1 0 0 1 5 0 Tm (A) Tj ET", 0, 10, 16},
        {"0 0 0 0 7 7 cm BT /F1 9 Tf (A) Tj ET", 7, 7, 9},
        {"BT 2 0 0 2 10 10 Tm 5 5 Td (A) Tj ET", 20, 20, 12},
        {"BT 10 10 Td 5 5 TD [(A) -120 (B)] TJ ET", 15, 15, 12},
        {"BT 1 0 0 1 50 60 Tm (A) ' ET", 50, 60, 12},
        {"BT 1 0 0 1 50 60 Tm 1 2 (A) \" ET", 50, 60, 12},
        {"BT 1 0 0 1 50 60 Tm ET BT (A) Tj ET", 0, 0, 12},
    };
    for (const auto& p : przypadki) {
        const PdfStrona s = strona(p.tresc);
        ASSERT_EQ(s.teksty.size(), 1u) << p.tresc;
        EXPECT_NEAR(s.teksty[0].x, p.x, 1e-9) << p.tresc;
        EXPECT_NEAR(s.teksty[0].y, p.y, 1e-9) << p.tresc;
        EXPECT_NEAR(s.teksty[0].wielkosc, p.wielkosc, 1e-9) << p.tresc;
    }
    EXPECT_EQ(strona("BT [(A) -120 (B)] TJ ET").teksty.at(0).tekst, QStringLiteral("AB"));
    // Whitespace-only and empty strings, and a number given to Tj, produce no text.
    EXPECT_TRUE(strona("BT ( ) Tj [( ) ()] TJ 5 Tj ET").teksty.empty());
    // The text matrix does not advance: two shows share one origin.
    const PdfStrona dwa = strona("BT 1 0 0 1 3 4 Tm (A) Tj (B) Tj ET");
    ASSERT_EQ(dwa.teksty.size(), 2u);
    EXPECT_EQ(dwa.teksty[1].x, 3);
}

TEST(Tlumacz, literyStawianePojedynczoToJedenTekst)
{
    struct P {
        const char* tresc;
        QStringList teksty;
    };
    const auto t = [](const char* a) { return QString::fromUtf8(a); };
    const std::vector<P> przypadki = {
        // Every glyph placed by its own "Td" along the line, as Qt writes text.
        {"BT /F1 9 Tf 1 0 0 -1 0 0 Tm 100 -100 Td (N) Tj 6.7 0 Td (r) Tj 3.5 0 Td (:) Tj 3 0 Td ( ) Tj "
         "2.9 0 Td (1) Tj ET",
         {t("Nr: 1")}},
        {"BT (A) Tj 50 0 Td (B) Tj ET", {t("A"), t("B")}},              // farther than a glyph
        {"BT (Ab) Tj 25 0 Td (C) Tj ET", {t("AbC")}},                   // two glyphs' advance
        {"BT (A) Tj 5 -12 Td (B) Tj ET", {t("A"), t("B")}},            // the next line
        {"BT (A) Tj -5 0 Td (B) Tj ET", {t("A"), t("B")}},             // backwards
        {"BT (A) Tj 7 0 Td /F1 8 Tf (B) Tj ET", {t("A"), t("B")}},     // another size
        {"BT (A) Tj ET BT 7 0 Td (B) Tj ET", {t("A"), t("B")}},        // another text object
        {"BT (A) Tj 1 0 0 1 7 0 Tm (B) Tj ET", {t("A"), t("B")}},      // placed anew
        {"/OC /a BDC BT (A) Tj EMC /OC /b BDC 7 0 Td (B) Tj EMC ET", {t("A"), t("B")}},
    };
    for (const auto& p : przypadki) {
        QStringList teksty;
        for (const auto& x : strona(p.tresc, "<< /Properties << /a 5 0 R /b 6 0 R >> >>",
                                    {{5, "<< /Name (a) >>"}, {6, "<< /Name (b) >>"}})
                                 .teksty)
            teksty << x.tekst;
        EXPECT_EQ(teksty, p.teksty) << p.tresc;
    }
    // Joined glyphs keep the origin of the first one, (40,50), not that of the last.
    const PdfStrona s = strona("BT 1 0 0 1 40 50 Tm (A) Tj 7 0 Td (B) Tj ET");
    ASSERT_EQ(s.teksty.size(), 1u);
    EXPECT_EQ(s.teksty[0].x, 40); // the line keeps the origin of its first glyph
    EXPECT_EQ(s.teksty[0].y, 50);
}

TEST(Tlumacz, zakresTrzymaWybraneWarstwyALiczyWszystko)
{
    const std::string pdf = jednaStrona(
        "/OC /a BDC 0 0 m 1 1 l S 0 0 5 5 re f BT (A) Tj 7 0 Td (B) Tj ET EMC "
        "/OC /b BDC 0 0 m 2 2 l S EMC 0 0 m 3 3 l S BT (C) Tj ET",
        "<< /Properties << /a 5 0 R /b 6 0 R >> >>", {{5, "<< /Name (a) >>"}, {6, "<< /Name (b) >>"}});
    const auto caly = wczytajRysunekPdf(pdf);
    // The predicate keeps only layer "b". tylkoLiczniki keeps no shapes but still counts them.
    const auto czesc = wczytajRysunekPdf(pdf, ZakresRysunku{[](const QString& w) { return w == "b"; }, false});
    const auto liczniki = wczytajRysunekPdf(pdf, ZakresRysunku::tylkoLiczniki());
    ASSERT_TRUE(caly && czesc && liczniki);
    // Four shapes in all: two on a, one on b, and the unlayered "3 3" line.
    EXPECT_EQ(caly->strony[0].ksztalty.size(), 4u);
    ASSERT_EQ(czesc->strony[0].ksztalty.size(), 1u);
    EXPECT_EQ(czesc->strony[0].ksztalty[0].warstwa, QStringLiteral("b"));
    EXPECT_TRUE(czesc->strony[0].teksty.empty());
    EXPECT_TRUE(liczniki->strony[0].ksztalty.empty());
    for (const auto* r : {&*caly, &*czesc, &*liczniki}) {
        const PdfStrona& st = r->strony[0];
        // The counts match whichever scope was used. The unlayered line and "C" appear in the page
        // totals but in no entry of warstwyStrony.
        EXPECT_EQ(st.liczbaFigur(), 4);
        EXPECT_EQ(st.liczbaTekstow(), 2); // "AB" written glyph by glyph, and "C"
        EXPECT_EQ(st.warstwy(), (QStringList{"a", "b"}));
        const auto w = warstwyStrony(st);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[0].opisZawartosci(), QStringLiteral("2 figury, 1 tekst"));
        EXPECT_EQ(w[1].opisZawartosci(), QStringLiteral("1 figura"));
    }
}

TEST(Tlumacz, opisTekstu)
{
    // The fields are, in order: layer, text, x, y, size. opis rounds to one decimal, so 12.345
    // gives 12.3, -3.06 gives -3.1, and 10 gives 10.0.
    const PdfTekst t{QStringLiteral("L"), QStringLiteral("Pokój 1"), 12.345, -3.06, 10};
    EXPECT_EQ(t.opis(), QString::fromUtf8("[L] „Pokój 1” @(12.3,-3.1) 10.0pt"));
}

TEST(Font, fontyIMapyZnakow)
{
    // Two-byte codes via Identity-H. 4 and 5 fall in range 3..5 based at 0x41, giving "BC". The
    // array range gives 'x', the surrogate pair for 😀, and nothing for "<>". Code 0x20 gives 'ą',
    // code 3 gives 'A', and the unmapped 0x99 is dropped.
    const std::string cmapa =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "2 beginbfrange\n<0003> <0005> <0041>\n<0010> <0012> [<0078> <D83DDE00> <>]\nendbfrange\n"
        "1 beginbfchar\n<0020> <0105>\nendbfchar\nendcmap\n";
    const std::string tresc =
        "BT /F1 12 Tf <00040005> Tj <001000110012> Tj <0020 0003 0099> Tj /F2 10 Tf (Ab\\341) Tj /F9 8 Tf (C) Tj ET";
    const PdfStrona s = strona(
        tresc, "<< /Font << /F1 5 0 R /F2 7 0 R >> >>",
        {{5, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode 6 0 R >>"},
         {6, "<< /Length " + std::to_string(cmapa.size()) + " >>\nstream\n" + cmapa + "\nendstream"},
         {7, "<< /Type /Font /Subtype /TrueType /ToUnicode 8 0 R >>"},
         {8, "<< >>\nstream\nbeginbfchar <41> <005A> endbfchar\nendstream"}});
    QStringList teksty;
    for (const auto& t : s.teksty)
        teksty << t.tekst;
    EXPECT_EQ(teksty, (QStringList{"BC", QString::fromUtf8("x😀"), QString::fromUtf8("ąA"), QString::fromUtf8("Zbá"),
                                   QString::fromUtf8("C")}));
    EXPECT_EQ(s.teksty.back().wielkosc, 8); // an unknown font keeps the previous one but takes the size
}

TEST(Font, cmapZakresy)
{
    // 0xFF gives 0x2000 and 0x101 gives 0x2002. The three-byte destination for 0x41 has its last
    // byte raised to 01 and is read as Latin-1 bytes. The short array leaves 0x51 unmapped, and
    // the later 0x50 range does not replace the array entry. Entries with an unreadable source
    // code such as <zz> add nothing here.
    const MapaZnakow m = cmap(
        "beginbfrange <00FE> <0101> <20FF> <0040> <0041> <004100> endbfrange\n"
        "beginbfrange <0050> <0051> [<0061>] <0050> <0050> <007A> endbfrange\n"
        "beginbfchar <0060> <0061> <0060> <0062> <zz> <0063> endbfchar");
    EXPECT_EQ(m.at(0xFE), QString(QChar(0x20FF)));
    EXPECT_EQ(m.at(0xFF), QString(QChar(0x2000))); // last byte wraps without carry
    EXPECT_EQ(m.at(0x101), QString(QChar(0x2002)));
    EXPECT_EQ(m.at(0x41), QString::fromLatin1("\x00\x41\x01", 3)); // odd count: Latin-1 bytes
    EXPECT_EQ(m.at(0x50), QStringLiteral("a"));               // the array came first
    EXPECT_EQ(m.count(0x51), 0u);
    EXPECT_EQ(m.at(0x60), QStringLiteral("b")); // later bfchar entries overwrite
    EXPECT_EQ(unicode("A"), QStringLiteral("A"));
    EXPECT_EQ(unicode("\xE9"), QString::fromUtf8("é"));
}

TEST(Font, wrogaMapaZakresowJestOgraniczona)
{
    // 40000 ranges covering 16-bit and 32-bit code spaces. The map ends with exactly 65536
    // entries.
    std::string t = "beginbfrange\n";
    for (int i = 0; i < 20000; ++i)
        t += "<0000> <FFFF> <0041>\n<00000000> <FFFFFFFF> <0041>\n";
    t += "endbfrange";
    const MapaZnakow m = cmap(t);
    EXPECT_EQ(m.size(), 65536u);
}

TEST(Rysunek, naglowekIRozmiarStrony)
{
    EXPECT_FALSE(wczytajRysunekPdf("hello world, no pdf").has_value());
    EXPECT_FALSE(wczytajRysunekPdf("%PDF-1").has_value());
    EXPECT_FALSE(wczytajRysunekPdf("").has_value());
    // "%PDF-1" alone is rejected, while a header starting at offset 2 is accepted. A header with
    // no objects gives a value with zero pages.
    EXPECT_TRUE(wczytajRysunekPdf(" \n%PDF-1.4\n").has_value()); // header within the first 8 bytes
    EXPECT_TRUE(wczytajRysunekPdf("%PDF-1.4\n")->strony.empty());

    PdfBudowa b;
    b.obiekt(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .obiekt(2, "<< /Type /Pages /MediaBox [0 0 600 400] /Kids [3 0 R 9 0 R 5 0 R 6 0 R] >>")
        .obiekt(3, "<< /Type /Page /Parent 2 0 R /Contents [4 0 R 8 0 R] >>")
        .strumien(4, "", "0 0 m")
        .strumien(8, "", "10 10 l S")
        .obiekt(5, "<< /Type /Page /MediaBox [10 20 -90 (x)] >>")
        .obiekt(6, "<< /Type /Page /MediaBox 7 0 R >>")
        .obiekt(7, "[0 0 10 10]")
        .obiekt(9, "/Type /Page");
    const auto r = wczytajRysunekPdf(b.zbuduj());
    ASSERT_TRUE(r);
    // Kid 9 is not a dictionary, so it is skipped, but it keeps its number, and page 5 is numbered
    // 3. Page 3 takes no MediaBox from its parent, so its width is 0. Its two content streams are
    // read as one: "0 0 m" + "10 10 l S" gives one shape.
    ASSERT_EQ(r->strony.size(), 3u); // page 9 has no dictionary: skipped, numbering kept
    EXPECT_EQ(r->strony[0].numer, 1);
    EXPECT_EQ(r->strony[0].szerokosc, 0); // inherited box is not looked up
    ASSERT_EQ(r->strony[0].ksztalty.size(), 1u); // operands and operator split across streams
    EXPECT_EQ(r->strony[1].numer, 3);
    // Page 5: |-90-10| = 100. The string in the last slot reads as 0, so the height is |0-20| =
    // 20. Page 6's box is an indirect reference and gives width 0.
    EXPECT_EQ(r->strony[1].szerokosc, 100);
    EXPECT_EQ(r->strony[1].wysokosc, 20);
    EXPECT_EQ(r->strony[2].szerokosc, 0);
}

TEST(Rysunek, opisZawartosciWarstwy)
{
    struct P {
        int figur, tekstow;
        const char* opis;
    };
    // Polish plural forms: 1 gives "figura", 2–4 and 22 give "figury", and 5, 12 give "figur";
    // "tekst/teksty/tekstów" likewise. A zero count is left out, and both zero gives "pusta".
    const std::vector<P> przypadki = {
        {0, 0, "pusta"},          {1, 0, "1 figura"},      {2, 0, "2 figury"},     {5, 0, "5 figur"},
        {12, 0, "12 figur"},      {22, 1, "22 figury, 1 tekst"}, {0, 3, "3 teksty"}, {0, 14, "14 tekstów"},
        {104, 112, "104 figury, 112 tekstów"}, {1, 25, "1 figura, 25 tekstów"}, {0, 1, "1 tekst"},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ((WarstwaRysunku{"A", p.figur, p.tekstow}.opisZawartosci()), QString::fromUtf8(p.opis));
    EXPECT_EQ((WarstwaRysunku{"Ściany", 3, 0}.opis()), QString::fromUtf8("Ściany (3 figury)"));
}

} // namespace
