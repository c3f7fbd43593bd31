// The reader on real files that nobody here wrote; skipped when the corpus is absent.
#include "app/drawing/pdf_dokument.h"
#include "app/drawing/pomieszczenia_pdf.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace kelvaro::drawing;

namespace {

// Yields "<KELVARO_CORPUS>/pdf" when the variable is set, and an empty path otherwise. The tests
// treat an empty path as "no corpus" and skip.
fs::path korpus()
{
    const char* k = std::getenv("KELVARO_CORPUS");
    return k ? fs::path(k) / "pdf" : fs::path();
}

// Returns the whole file as raw bytes, opened in binary mode so line endings are not translated. A
// file that cannot be opened yields an empty string.
std::string plik(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Declares `sciezka` in the calling scope, so it can appear only once per test body. GTEST_SKIP
// returns from the test, so nothing after the macro runs when the corpus or the file is absent.
#define WYMAGAJ_KORPUSU(nazwa)                                                                                 \
    const fs::path sciezka = korpus() / (nazwa);                                                               \
    if (korpus().empty() || !fs::is_regular_file(sciezka))                                                    \
        GTEST_SKIP() << "brak pliku korpusu " << (nazwa);

// Union of layer names over all pages. A layer used on several pages counts once, and page order
// is lost.
QSet<QString> warstwyRysunku(const PdfRysunek& r)
{
    QSet<QString> w;
    for (const auto& s : r.strony)
        for (const QString& n : s.warstwy())
            w.insert(n);
    return w;
}

// Builds the set from UTF-8 literals, so names like "braço" compare equal to the names the reader
// decodes.
QSet<QString> zbior(std::initializer_list<const char*> nazwy)
{
    QSet<QString> w;
    for (const char* n : nazwy)
        w.insert(QString::fromUtf8(n));
    return w;
}

// Reads every ".pdf" directly in the corpus folder, without descending into subfolders. Only files
// named "cad…", "map_…" or "perf_…" must parse and yield pages. Every other file only has to be
// read without crashing, whatever the result. The ASSERT on a failing plan file stops the whole
// loop at that file.
TEST(Korpus, kazdyPlikCzytanyBezAwarii)
{
    if (korpus().empty() || !fs::is_directory(korpus()))
        GTEST_SKIP() << "brak korpusu";
    for (const auto& e : fs::directory_iterator(korpus())) {
        if (e.path().extension() != ".pdf")
            continue;
        const std::string nazwa = e.path().filename().string();
        // The order of directory_iterator is unspecified; the trace names the file in any failure.
        SCOPED_TRACE(nazwa);
        const std::string bajty = plik(e.path());
        const auto r = wczytajRysunekPdf(bajty);
        // Plans, maps and the large drawing are all readable and have pages.
        if (nazwa.starts_with("cad") || nazwa.starts_with("map_") || nazwa.starts_with("perf_")) {
            ASSERT_TRUE(r.has_value());
            EXPECT_FALSE(r->strony.empty()) << nazwa;
        }
    }
}

// One corpus plan and the exact set of layer names it must report.
struct PlanZWarstwami {
    const char* plik;
    QSet<QString> warstwy;
};

class WarstwyPlanow : public ::testing::TestWithParam<PlanZWarstwami> {};

// Compares for equality, not inclusion: one missing or extra layer fails the case. Names must
// match character for character, including the double spaces in "A040T  Text Letting 01".
TEST_P(WarstwyPlanow, nazwyJakWPliku)
{
    WYMAGAJ_KORPUSU(GetParam().plik);
    const auto r = wczytajRysunekPdf(plik(sciezka));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(warstwyRysunku(*r), GetParam().warstwy);
}

INSTANTIATE_TEST_SUITE_P(
    Korpus, WarstwyPlanow,
    ::testing::Values(
        PlanZWarstwami{"cad_autocad2012_simple.pdf", zbior({"DIMENSION"})},
        PlanZWarstwami{"cad_autocad2015_high_holborn_letting_plans.pdf",
                       zbior({"WDL Areas NIA hatching", "A070G Areas Letting Plan01", "A420G Infin Plan 01",
                              "A070G Areas Letting ducts 01", "A070G Areas Letting common 01",
                              "A080G Tones Plan PP01", "A320G Extg Doors PlanPP 01", "A210G Exwal PlanPP 01",
                              "A Disabled WC", "A043T Floor Ramps 01", "A040T  Text Letting 01", "NEW ARRANGEMENT",
                              "existing wall", "WDL Areas NIA CAD Dims", "WDL Shell text", "WDL Borders",
                              "A070G Areas Letting ducts 02-06", "A070G Areas Letting Plan02",
                              "A070G Areas Ramp Plan02", "A070G Areas Letting common 02-06", "A080G Tones Plan 02",
                              "A320G GA Doors Plan02", "A043T Floor Ramps02", "A300 Core area",
                              "A040T  Text Letting 02-06", "A210G Exwal  Plan03", "A420G Infin Plan 02"})},
        PlanZWarstwami{"cad_autocad2010_odwriteex.pdf", zbior({"0", "Dimentions", "Text"})},
        PlanZWarstwami{"cad_dwgtrueview2024_nonascii_layers.pdf", zbior({"0", "braço", "braço1", "ênvelo", "camada"})},
        PlanZWarstwami{"cad_autocad2012_diagram_iso_layers.pdf",
                       zbior({"Visible Edges(ISO)", "Dimensions(ISO)", "Symbols(ISO)", "0", "AREA"})},
        // Its layer "0" holds only an image, which is no shape or text.
        PlanZWarstwami{"cad_iso_layers_pdfobjref.pdf",
                       zbior({"Hatch (ISO)", "Visible (ISO)", "Visible Narrow (ISO)", "Border (ISO)",
                              "Title (ISO)", "Center Mark (ISO)", "Centerline (ISO)", "Dimension (ISO)",
                              "Symbol (ISO)"})}));

// A positive page width shows that the page dictionary was found despite the missing space between
// "obj" and "<<".
TEST(Korpus, obiektyBezBialegoZnakuPoObjSaZnajdowane)
{
    // Every object of this file is written "N 0 obj<<".
    WYMAGAJ_KORPUSU("ocg_pagemode_useoc.pdf");
    const auto r = wczytajRysunekPdf(plik(sciezka));
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->strony.size(), 1u);
    EXPECT_GT(r->strony[0].szerokosc, 0);
}

// Pages and layers of every corpus file as the reader found them before it accepted "obj<<":
// a later reader may find more, never fewer.
TEST(Korpus, zadenPlikNieTraciStronAniWarstw)
{
    if (korpus().empty() || !fs::is_directory(korpus()))
        GTEST_SKIP() << "brak korpusu";
    // Each data line holds a file name, the recorded page count, and the layer names. The names
    // are percent-encoded and separated by the 0x1F unit separator. Empty lines and lines starting
    // with '#' are skipped.
    std::ifstream wzor(KELVARO_TEST_DATA "/drawing/korpus_strony_warstwy.tsv");
    ASSERT_TRUE(wzor.is_open());
    std::string linia;
    int sprawdzone = 0, wiecejStron = 0;
    while (std::getline(wzor, linia)) {
        if (linia.empty() || linia[0] == '#')
            continue;
        const QList<QByteArray> pola = QByteArray::fromStdString(linia).split('\t');
        ASSERT_EQ(pola.size(), 3) << linia;
        const fs::path p = korpus() / pola[0].toStdString();
        // A file absent from the local corpus is skipped and does not count toward `sprawdzone`.
        if (!fs::is_regular_file(p))
            continue;
        SCOPED_TRACE(pola[0].toStdString());
        const int stron = pola[1].toInt();
        QSet<QString> warstwy;
        // Decoding runs in this order: percent-decode, then UTF-8, then split. Empty pieces are
        // dropped, so an empty third field means no layers.
        for (const QString& w : QString::fromUtf8(QByteArray::fromPercentEncoding(pola[2])).split(QChar(0x1F)))
            if (!w.isEmpty())
                warstwy.insert(w);
        const auto r = wczytajRysunekPdf(plik(p));
        // A failed read counts as -1 pages. That is below any recorded count, so EXPECT_GE fails
        // for it.
        const int teraz = r ? static_cast<int>(r->strony.size()) : -1;
        EXPECT_GE(teraz, stron);
        if (r) {
            // Superset check: the reader may now find extra layers, but every recorded one must
            // still be there.
            EXPECT_TRUE(warstwyRysunku(*r).contains(warstwy));
        }
        // The bool adds 1 only when the reader finds strictly more pages than were recorded.
        wiecejStron += teraz > stron;
        ++sprawdzone;
    }
    // More than 90 checked files are required, so a partial corpus fails here rather than passing
    // on a handful.
    EXPECT_GT(sprawdzone, 90);
    // Files written "obj<<" (Distiller, Quartz and others) now have their pages.
    EXPECT_GE(wiecejStron, 7);
}

// Calls the page-tree walk of Dokument directly. The bounds 25 < n < 39 show that the depth limit
// lies somewhere between them, and that the deepest levels are cut off.
TEST(Korpus, glebokieDrzewoStronCzytaneDo33Poziomow)
{
    // One page per level, 39 levels: the deepest pages lie beyond the limit.
    WYMAGAJ_KORPUSU("struct_page_tree_depth39.pdf");
    Dokument d(plik(sciezka));
    const auto strony = d.strony();
    EXPECT_GT(strony.size(), 25u);
    EXPECT_LT(strony.size(), 39u);
}

TEST(Korpus, wrogieStrukturyKonczaSie)
{
    // Each cyclic page tree, form recursion or Type 3 font cycle must end with exactly one page. A
    // missing file is skipped alone, with `continue`, so the others still run.
    for (const char* nazwa : {"struct_page_tree_cycle.pdf", "struct_page_tree_parent_loop.pdf",
                              "content_form_xobject_recursive.pdf", "content_type3_cycle.pdf"}) {
        SCOPED_TRACE(nazwa);
        const fs::path p = korpus() / nazwa;
        if (korpus().empty() || !fs::is_regular_file(p))
            continue;
        const auto r = wczytajRysunekPdf(plik(p));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->strony.size(), 1u);
    }
}

TEST(Korpus, tekstyIRozmiarPlanuHighHolborn)
{
    WYMAGAJ_KORPUSU("cad_autocad2015_high_holborn_letting_plans.pdf");
    const auto r = wczytajRysunekPdf(plik(sciezka));
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->strony.size(), 3u);
    for (const auto& s : r->strony) {
        EXPECT_GT(s.szerokosc, 500);
        EXPECT_GT(s.wysokosc, 500);
        EXPECT_FALSE(s.ksztalty.empty());
    }
    // Area outlines of the letting plan are closed filled figures on their layer.
    int obrysy = 0;
    // Counts shapes on the letting-plan layer whose paint operator is anything but "n", which ends
    // a path without painting it.
    for (const auto& s : r->strony)
        for (const auto& k : s.ksztalty)
            if (k.warstwa == QStringLiteral("A070G Areas Letting Plan01") && k.operatorMalowania != QStringLiteral("n"))
                ++obrysy;
    EXPECT_GT(obrysy, 0);
}

} // namespace
