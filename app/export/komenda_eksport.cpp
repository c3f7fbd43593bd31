#include "app/export/komenda_eksport.h"

#include "app/export/diag_eksportu.h"
#include "app/export/eksport_planu.h"
#include "app/home/ustawienia_projektu.h"
#include "app/plan/otwarcie.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plik_wejsciowy.h"
#include "app/reports/xlsx_notatki.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace {

constexpr const char* kSkladnia = "export PLAN.pdf [--attachments] [--zip] [--out DIR]";

std::unique_ptr<QSettings> preferencje()
{
    if (QCoreApplication::organizationName().isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    return std::make_unique<QSettings>();
}

// The commit of the plan screen: the plan as it opens, then its notes workbook written afresh.
OtwartyPlan zatwierdzony(const QString& pdf)
{
    OtwartyPlan p = otworzDanePlanu(pdf);
    QDir().mkpath(QFileInfo(notesJson(pdf)).absolutePath());
    writePdfXlsx(pdf, p.dane.notes, wczytajUstawieniaProjektu(QFileInfo(pdf).absolutePath()), p.dane.pomieszczenia);
    return p;
}

int uruchom(const QStringList& argumenty, QTextStream& out, QTextStream& err)
{
    bool zalaczniki = false;
    bool zip = false;
    QString folder;
    QStringList pliki;
    for (qsizetype i = 0; i < argumenty.size(); ++i) {
        const QString& a = argumenty[i];
        if (a == QLatin1String("--attachments"))
            zalaczniki = true;
        else if (a == QLatin1String("--zip"))
            zip = true;
        else if (a == QLatin1String("--out") && i + 1 < argumenty.size())
            folder = argumenty[++i];
        else if (a.startsWith(QLatin1String("--"))) {
            err << "Nieznana opcja: " << a << "\nUżycie: Kelvaro " << kSkladnia << "\n";
            return 2;
        } else
            pliki << a;
    }
    if (pliki.size() != 1) {
        err << "Użycie: Kelvaro " << kSkladnia << "\n";
        return 2;
    }
    const QString pdf = QFileInfo(pliki.first()).absoluteFilePath();
    if (const auto powod = powodOdrzuceniaPdf(pdf)) {
        err << *powod << "\n";
        return 1;
    }
    folder = folder.isEmpty() ? katalogPobrane() : QFileInfo(folder).absoluteFilePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
        err << "Nie można zapisać w folderze: " << folder << "\n";
        return 1;
    }
    const QString wypalony = QDir(folder).filePath(QFileInfo(pdf).fileName());
    if (QFileInfo(wypalony).absoluteFilePath() == pdf) {
        err << "Folder wyjściowy jest folderem planu — plan zostałby nadpisany; podaj inny folder (--out)\n";
        return 1;
    }

    ustawWyjscieDiagnostyki(stderr);
    OtwartyPlan plan;
    try {
        plan = zatwierdzony(pdf);
    } catch (const BladPlanu& b) {
        err << "Uszkodzony plik notatek planu — plik zostaje bez zmian: " << QString::fromUtf8(b.what()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        // A plan locked by another writer too long, or a workbook that could not be written.
        err << "Nie można przygotować planu do eksportu: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    const DaneWypalania dane =
        daneWypalania(pdf, plan.dane, UstawieniaWypalania::zPreferencji(PreferencjePlanu::czytaj(*preferencje(), pdf)));
    PamiecZdjecPdf pamiec;
    try {
        const QByteArray bajty = bajtyPdfWypalonego(dane, pamiec);
        try {
            usunPozostawioneZapisy(folder);
            zapiszPlikAtomowo(wypalony, bajty);
        } catch (const std::exception& e) {
            err << QString::fromUtf8(e.what()) << "\n";
            return 1;
        }
        out << wypalony << "\n";
    } catch (const BladEksportu& e) {
        err << "Nie udało się zbudować PDF: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    int kod = 0;
    if (zalaczniki) {
        WynikPdfPlanu w;
        try {
            w = pdfZZalacznikami(dane, pamiec, {}, folder);
        } catch (const std::exception& e) {
            w.budowa.komunikat = QString::fromUtf8(e.what());
        }
        if (!w.budowa.ok) {
            err << "Nie udało się zbudować PDF: " << w.budowa.komunikat << "\n";
            kod = 1;
        } else if (!w.zapis.ok) {
            err << komunikatPdf(w.budowa, w.zapis) << "\n";
            kod = 1;
        } else {
            out << *w.zapis.sciezka << "\n";
            if (!w.budowa.brakujace.isEmpty())
                err << "Brakuje plików z notatek: " << w.budowa.brakujace.join(QStringLiteral(", ")) << "\n";
        }
    }
    if (zip) {
        WynikUdostepniania w;
        try {
            w = zipPlanu(dane, pamiec, {}, folder);
        } catch (const std::exception& e) {
            w = WynikUdostepniania::porazka(QString::fromUtf8(e.what()));
        }
        if (w.ok) {
            out << *w.sciezka << "\n";
        } else {
            err << komunikatZip(w) << "\n";
            kod = 1;
        }
    }
    return kod;
}

} // namespace

Komenda komendaExport()
{
    Komenda k;
    k.nazwa = QStringLiteral("export");
    k.skladnia = QString::fromLatin1(kSkladnia);
    k.opis = QStringLiteral("zapisuje plan z wypalonymi notatkami (PDF), z --attachments PDF z załącznikami w środku, "
                            "z --zip paczkę ZIP; domyślnie w Pobrane/Kelvaro; wypisuje ścieżki plików");
    k.uruchom = uruchom;
    return k;
}
