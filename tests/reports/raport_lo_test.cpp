// End to end: `Kelvaro report` as a child process, then LibreOffice recalculates the workbook
// on load and every formula's cached value must equal the recalculated one.
#include "app/plan/plan_pliki.h"
#include "app/reports/xlsx_arkusz.h"
#include "tests/reports/plan_testowy.h"
#include "tests/reports/xlsx_czytnik.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A LibreOffice profile that recalculates every formula of an OOXML file when loading it.
void profilPrzeliczajacy(const QString& folder)
{
    // The folder is given to LibreOffice as its user installation, so the setting applies only to
    // this run and leaves the user's own profile alone.
    QDir().mkpath(folder + "/user");
    QFile f(folder + "/user/registrymodifications.xcu");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)");
}

// Cells match when their texts are equal, or when both parse as numbers differing by at most 1e-9
// times the larger of 1 and |x|. For example, "0.1" against "0.10000000001" differs by 1e-11 and
// counts as equal, while texts that are not numbers must match exactly.
bool rowne(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    return okA && okB && std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(x));
}

TEST(RaportLibreOffice, CachedValuesEqualRecalculatedOnes)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const QString program = QStringLiteral(KELVARO_BINARY_DIR "/bin/Kelvaro");
    ASSERT_TRUE(QFile::exists(program)) << "build the program first";

    PlanTestowy plan;
    QProcess kelvaro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Keeps whatever the program stores under LOCALAPPDATA inside the plan's temporary folder.
    env.insert(QStringLiteral("LOCALAPPDATA"), plan.dir.filePath(QStringLiteral("appdata")));
    kelvaro.setProcessEnvironment(env);
    // With --json, the program prints a JSON object on standard output, and its "xlsx" field must
    // name the path notesXlsx derives from the PDF.
    kelvaro.start(program, {QStringLiteral("report"), plan.pdf, QStringLiteral("--json")});
    ASSERT_TRUE(kelvaro.waitForFinished(120000));
    ASSERT_EQ(kelvaro.exitCode(), 0) << kelvaro.readAllStandardError().toStdString();
    const auto odp = QJsonDocument::fromJson(kelvaro.readAllStandardOutput()).object();
    const QString xlsx = odp.value(QStringLiteral("xlsx")).toString();
    ASSERT_EQ(xlsx, notesXlsx(plan.pdf));

    QTemporaryDir robocze;
    const QString wej = robocze.filePath("wej"), wyj = robocze.filePath("wyj"), profil = robocze.filePath("profil");
    QDir().mkpath(wej);
    // The workbook is converted from a copy into a separate output folder, so the original keeps
    // its cached values for the comparison.
    ASSERT_TRUE(QFile::copy(xlsx, wej + "/raport.xlsx"));
    // A control whose cached value is wrong on purpose: it proves LibreOffice did recalculate.
    Skoroszyt kontrola;
    // The formula 1+1 is stored with a cached 5. After conversion, 2 means LibreOffice
    // recalculated, and 5 means it kept the cached values.
    kontrola.dodaj("K").formula(0, 0, {"1+1", 5.0});
    zapiszSkoroszyt(kontrola, wej + "/kontrola.xlsx");
    profilPrzeliczajacy(profil);

    QProcess lo;
    lo.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                       QStringLiteral("-env:UserInstallation=file://") + profil, QStringLiteral("--convert-to"),
                       QStringLiteral("xlsx"), QStringLiteral("--outdir"), wyj, wej + "/raport.xlsx", wej + "/kontrola.xlsx"});
    ASSERT_TRUE(lo.waitForFinished(300000));
    ASSERT_EQ(lo.exitCode(), 0) << lo.readAllStandardError().toStdString();

    const auto k = czytajPlikXlsx(wyj + "/kontrola.xlsx");
    ASSERT_TRUE(k);
    // Checked first, because without recalculation every cached value would trivially equal itself
    // and the comparison below would prove nothing.
    ASSERT_EQ((*k).at("K").komorki.at("A1").wartosc, QStringLiteral("2")) << "LibreOffice did not recalculate";

    const auto przed = czytajPlikXlsx(xlsx);
    const auto po = czytajPlikXlsx(wyj + "/raport.xlsx");
    ASSERT_TRUE(przed && po);
    int formul = 0;
    // Each formula cell of the original must exist on the same sheet of the converted file and
    // hold an equal value. Cells without a formula are not compared.
    for (const auto& [arkusz, a] : *przed) {
        ASSERT_TRUE(po->count(arkusz)) << arkusz.toStdString();
        const auto& b = po->at(arkusz);
        for (const auto& [ref, c] : a.komorki) {
            if (c.formula.isEmpty())
                continue;
            ++formul;
            ASSERT_TRUE(b.komorki.count(ref)) << arkusz.toStdString() << "!" << ref.toStdString();
            const KomorkaXlsx& d = b.komorki.at(ref);
            EXPECT_TRUE(rowne(c.wartosc, d.wartosc))
                << arkusz.toStdString() << "!" << ref.toStdString() << " " << c.formula.toStdString() << ": zapisane «"
                << c.wartosc.toStdString() << "», przeliczone «" << d.wartosc.toStdString() << "»";
        }
    }
    // The count is fixed, so a formula that is added or lost shows up even when every value still
    // agrees.
    EXPECT_EQ(formul, 26) << "four cells per room block of OOG (2), OAW (2), OOZ (1), plus sentence and EDATE per sheet";
    // The verdicts as LibreOffice computes them.
    EXPECT_EQ(po->at("OOG").komorki.at("K10").wartosc, QStringLiteral("SPR"));
    // These are the results of the recalculation, not the values the program wrote, so they check
    // the formulas' own logic.
    EXPECT_EQ(po->at("OAW").komorki.at("K6").wartosc, QStringLiteral("OK"));
    EXPECT_EQ(po->at("OAW").komorki.at("K10").wartosc, QStringLiteral("SPR"));
    EXPECT_EQ(po->at("OOZ").komorki.at("K6").wartosc, QStringLiteral("—"));
    EXPECT_TRUE(po->at("OAW").komorki.at("A24").wartosc.startsWith("Występują pomieszczenia niespełniające wymagań."));
}

} // namespace
