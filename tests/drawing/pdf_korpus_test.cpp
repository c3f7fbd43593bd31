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

fs::path korpus()
{
    const char* k = std::getenv("KELVARO_CORPUS");
    return k ? fs::path(k) / "pdf" : fs::path();
}

std::string plik(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

#define WYMAGAJ_KORPUSU(nazwa)                                                                                 \
    const fs::path sciezka = korpus() / (nazwa);                                                               \
    if (korpus().empty() || !fs::is_regular_file(sciezka))                                                    \
        GTEST_SKIP() << "brak pliku korpusu " << (nazwa);

QSet<QString> warstwyRysunku(const PdfRysunek& r)
{
    QSet<QString> w;
    for (const auto& s : r.strony)
        for (const QString& n : s.warstwy())
            w.insert(n);
    return w;
}

QSet<QString> zbior(std::initializer_list<const char*> nazwy)
{
    QSet<QString> w;
    for (const char* n : nazwy)
        w.insert(QString::fromUtf8(n));
    return w;
}

TEST(Korpus, kazdyPlikCzytanyBezAwarii)
{
    if (korpus().empty() || !fs::is_directory(korpus()))
        GTEST_SKIP() << "brak korpusu";
    for (const auto& e : fs::directory_iterator(korpus())) {
        if (e.path().extension() != ".pdf")
            continue;
        const std::string nazwa = e.path().filename().string();
        SCOPED_TRACE(nazwa);
        const std::string bajty = plik(e.path());
        const auto r = wczytajRysunekPdf(bajty);
        // Plans, maps and layer samples are all readable and have pages.
        if (nazwa.starts_with("cad") || nazwa.starts_with("map_") || nazwa.starts_with("ocg_")
            || nazwa.starts_with("perf_")) {
            ASSERT_TRUE(r.has_value());
            EXPECT_FALSE(r->strony.empty()) << nazwa;
        }
    }
}

struct PlanZWarstwami {
    const char* plik;
    QSet<QString> warstwy;
};

class WarstwyPlanow : public ::testing::TestWithParam<PlanZWarstwami> {};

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
        PlanZWarstwami{"cad_autocad2010_odwriteex.pdf", zbior({"0", "Dimentions", "Text"})},
        PlanZWarstwami{"cad_dwgtrueview2024_nonascii_layers.pdf", zbior({"0", "braço", "braço1", "ênvelo", "camada"})},
        PlanZWarstwami{"cad_autocad2012_diagram_iso_layers.pdf",
                       zbior({"Visible Edges(ISO)", "Dimensions(ISO)", "Symbols(ISO)", "0", "AREA"})},
        // Its layer "0" holds only an image, which is no shape or text.
        PlanZWarstwami{"cad_iso_layers_pdfobjref.pdf",
                       zbior({"Hatch (ISO)", "Visible (ISO)", "Visible Narrow (ISO)", "Border (ISO)",
                              "Title (ISO)", "Center Mark (ISO)", "Centerline (ISO)", "Dimension (ISO)",
                              "Symbol (ISO)"})}));

} // namespace
