/*
 * Defines the `report` command: it reads the arguments, checks the PDF, numbers the plan in memory
 * through a SesjaPlanu without writing its JSON, writes the notes workbook from a snapshot and
 * prints the workbook path. With --json it prints an object holding the note and room counts and
 * that path instead. It exits with 2 for wrong usage, 1 for a rejected PDF, an unreadable plan or
 * a failed workbook, and 0 on success.
 */
#include "app/reports/komenda_raport.h"

#include "app/home/ustawienia_projektu.h"
#include "app/plan/plik_wejsciowy.h"
#include "app/reports/pisarz_skoroszytu.h"

#include "app/model/json_dom.h"

#include <QFileInfo>

Komenda komendaReport()
{
    Komenda k;
    k.nazwa = QStringLiteral("report");
    k.skladnia = QStringLiteral("report PLAN.pdf [--json]");
    k.opis = QStringLiteral("zapisuje skoroszyt notatek planu (XLSX) w folderze załączników i wypisuje jego ścieżkę");
    k.uruchom = [](const QStringList& argumenty, QTextStream& wyjscie, QTextStream& bledy) -> int {
        bool json = false;
        QStringList pliki;
        // Only --json is known; any other argument starting with -- stops at once with code 2, and
        // the rest count as files.
        for (const QString& a : argumenty) {
            if (a == QLatin1String("--json"))
                json = true;
            else if (a.startsWith(QLatin1String("--"))) {
                bledy << "Nieznana opcja: " << a << "\nUżycie: Kelvaro report PLAN.pdf [--json]\n";
                return 2;
            } else
                pliki << a;
        }
        // Exactly one file: `report a.pdf b.pdf` ends with code 2.
        if (pliki.size() != 1) {
            bledy << "Użycie: Kelvaro report PLAN.pdf [--json]\n";
            return 2;
        }
        const QFileInfo pdf(pliki.first());
        if (const auto powod = powodOdrzuceniaPdf(pdf.absoluteFilePath())) {
            bledy << *powod << "\n";
            return 1;
        }
        const QString sciezka = pdf.absoluteFilePath();
        // Numbered in memory as the plan screen does when it opens the plan; the JSON stays as it is.
        SesjaPlanu sesja(sciezka);
        try {
            sesja.otworzDoOdczytu();
        } catch (const std::exception& e) {
            bledy << "Nie można odczytać notatek planu: " << QString::fromUtf8(e.what()) << "\n";
            return 1;
        }
        const OdczytUstawienProjektu projekt = odczytajUstawieniaProjektu(pdf.absolutePath());
        // A problem with the project settings only warns; the workbook is still written.
        if (projekt.problem)
            bledy << "Uwaga: dane projektu pominięte w nagłówkach (" << plikUstawienProjektu(pdf.absolutePath())
                  << "): " << *projekt.problem << "\n";
        QString plik;
        try {
            plik = zapiszSkoroszytPlanu(*sesja.migawka());
        } catch (const std::exception& e) {
            bledy << "Nie udało się zapisać skoroszytu: " << QString::fromUtf8(e.what()) << "\n";
            return 1;
        }
        // The counts come from the document as numbered in memory, not as the JSON file holds it.
        const PlanDokument& d = sesja.plan()->dane;
        if (json)
            wyjscie << QString::fromStdString(
                           zapiszJson(Json(Json::Obiekt{{"notatki", Json(static_cast<int64_t>(d.notes.size()))},
                                                        {"pomieszczenia", Json(static_cast<int64_t>(d.pomieszczenia.size()))},
                                                        {"xlsx", Json(plik)}})))
                    << "\n";
        else
            wyjscie << plik << "\n";
        return 0;
    };
    return k;
}
