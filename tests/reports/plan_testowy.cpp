/*
 * Builds a plan folder in a temporary directory from fixture files: a minimal PDF under the given
 * name, the plan JSON fixture at the path notesJson derives from that PDF, and, when asked, the
 * project settings fixture under zalaczniki. Fixtures are read from the test data folder, and a
 * missing fixture or a failed write throws std::runtime_error, so a test cannot run on a half-made
 * folder.
 */
#include "tests/reports/plan_testowy.h"

#include "app/plan/plan_pliki.h"

#include <QFileInfo>

#include <stdexcept>

QByteArray PlanTestowy::fixture(const QString& nazwa)
{
    QFile f(QStringLiteral(KELVARO_TEST_DATA "/reports/") + nazwa);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("brak fixture " + nazwa.toStdString());
    return f.readAll();
}

PlanTestowy::PlanTestowy(const QString& nazwa, bool zUstawieniami)
{
    pdf = dir.filePath(nazwa);
    const auto zapisz = [](const QString& plik, const QByteArray& dane) {
        QDir().mkpath(QFileInfo(plik).absolutePath());
        QFile f(plik);
        // A short write counts as a failure just like a failed open.
        if (!f.open(QIODevice::WriteOnly) || f.write(dane) != dane.size())
            throw std::runtime_error("zapis " + plik.toStdString());
    };
    // The report never reads the PDF's content; a minimal file stands for the plan.
    zapisz(pdf, "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
                "trailer<</Root 1 0 R>>\n%%EOF\n");
    zapisz(notesJson(pdf), fixture(QStringLiteral("parter.json")));
    if (zUstawieniami)
        zapisz(dir.filePath(QStringLiteral("zalaczniki/ustawienia-projektu.json")), fixture(QStringLiteral("ustawienia-projektu.json")));
}
