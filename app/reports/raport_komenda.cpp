/*
 * Builds the "report" command, which writes the notes workbook of one plan PDF from the command
 * line. It checks the arguments and reads the plan's notes and Pomieszczenie entries from the
 * plan's saved data. It numbers both lists in memory, reads the project settings from the PDF's
 * folder and passes everything to writePdfXlsx. It then prints the workbook path, or a one-line
 * JSON summary with --json. Exit code 2 is a usage error, 1 a missing plan or a failed read or
 * write, and 0 success.
 */
#include "app/reports/raport_komenda.h"

#include "app/home/ustawienia_projektu.h"
#include "app/plan/plan_json.h"
#include "app/reports/xlsx_notatki.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

Komenda komendaReport()
{
    Komenda k;
    k.nazwa = QStringLiteral("report");
    k.skladnia = QStringLiteral("report PLAN.pdf [--json]");
    k.opis = QStringLiteral("zapisuje skoroszyt notatek planu (XLSX) w folderze załączników i wypisuje jego ścieżkę");
    k.uruchom = [](const QStringList& argumenty, QTextStream& wyjscie, QTextStream& bledy) -> int {
        bool json = false;
        QStringList pliki;
        // Any other argument beginning with "--" is rejected as soon as it is met, so "report --x
        // a.pdf" exits 2 with the unknown-option message rather than the usage line.
        for (const QString& a : argumenty) {
            if (a == QLatin1String("--json"))
                json = true;
            else if (a.startsWith(QLatin1String("--"))) {
                bledy << "Nieznana opcja: " << a << "\nUżycie: Kelvaro report PLAN.pdf [--json]\n";
                return 2;
            } else
                pliki << a;
        }
        // No path and two or more paths are both usage errors, e.g. "report a.pdf b.pdf" exits 2.
        if (pliki.size() != 1) {
            bledy << "Użycie: Kelvaro report PLAN.pdf [--json]\n";
            return 2;
        }
        const QFileInfo pdf(pliki.first());
        if (!pdf.isFile()) {
            bledy << "Nie ma pliku planu: " << pliki.first() << "\n";
            return 1;
        }
        // The load and write calls all get this absolute path, so a relative argument is resolved
        // against the current directory once, here.
        const QString sciezka = pdf.absoluteFilePath();
        QList<Note> notes;
        try {
            notes = loadPlanNotes(sciezka);
        } catch (const std::exception& e) {
            bledy << "Nie można odczytać notatek planu: " << QString::fromUtf8(e.what()) << "\n";
            return 1;
        }
        QList<Pomieszczenie> pomieszczenia = loadPlanPomieszczenia(sciezka);
        // Numbered in memory as the plan screen does when it opens the plan; the JSON stays as it is.
        QList<Stroke> bezKresek;
        // An empty stroke list is passed because only the notes and the Pomieszczenie list reach
        // the workbook.
        migratePlanSeq(notes, bezKresek, loadPlanSeq(sciezka));
        migratePlanPomieszczenia(pomieszczenia, loadPlanPomieszczenieSeq(sciezka));
        // Project settings are read from the PDF's own folder, not from the current directory.
        const auto ustawienia = wczytajUstawieniaProjektu(pdf.absolutePath());
        QString plik;
        try {
            plik = writePdfXlsx(sciezka, notes, ustawienia, pomieszczenia);
        } catch (const std::exception& e) {
            bledy << "Nie udało się zapisać skoroszytu: " << QString::fromUtf8(e.what()) << "\n";
            return 1;
        }
        // The counts are taken after numbering, e.g.
        // {"xlsx":"/p/a.xlsx","notatki":12,"pomieszczenia":3} on one line.
        if (json)
            wyjscie << QJsonDocument(QJsonObject{{QStringLiteral("xlsx"), plik},
                                                 {QStringLiteral("notatki"), static_cast<int>(notes.size())},
                                                 {QStringLiteral("pomieszczenia"), static_cast<int>(pomieszczenia.size())}})
                           .toJson(QJsonDocument::Compact)
                    << "\n";
        else
            wyjscie << plik << "\n";
        return 0;
    };
    return k;
}
