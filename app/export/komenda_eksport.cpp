/*
 * Implements the headless export command. uruchom parses the arguments, checks the plan and the
 * output folder, then opens the plan session with the workbook writer and an export writer. It
 * queues one order per requested file, commits, and runs an event loop until every order has
 * reported back. Saved paths go to out and errors to err; the exit code is 0, 1 on any failure, or
 * 2 for a usage error.
 */
#include "app/export/komenda_eksport.h"

#include "app/export/diag_eksportu.h"
#include "app/export/eksport_planu.h"
#include "app/export/pisarz_eksportu.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plik_wejsciowy.h"
#include "app/plan/sesja_planu.h"
#include "app/reports/pisarz_skoroszytu.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace {

// Shown in every usage error and given to the command as its syntax.
constexpr const char* kSkladnia = "export PLAN.pdf [--attachments] [--zip] [--out DIR]";

// When the application has no organization name, the settings store is named explicitly; otherwise
// the default constructor picks the application's own names.
std::unique_ptr<QSettings> preferencje()
{
    if (QCoreApplication::organizationName().isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    return std::make_unique<QSettings>();
}

int uruchom(const QStringList& argumenty, QTextStream& out, QTextStream& err)
{
    bool zalaczniki = false;
    bool zip = false;
    QString folder;
    QStringList pliki;
    // --out takes the next argument; a trailing "--out" with nothing after it falls through to the
    // unknown-option branch and exits with 2.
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
    // Exactly one plan is required: none or two both give the usage text and 2.
    if (pliki.size() != 1) {
        err << "Użycie: Kelvaro " << kSkladnia << "\n";
        return 2;
    }
    const QString pdf = QFileInfo(pliki.first()).absoluteFilePath();
    // A returned reason means the file is rejected as a plan; it is printed and the command ends
    // with 1.
    if (const auto powod = powodOdrzuceniaPdf(pdf)) {
        err << *powod << "\n";
        return 1;
    }
    // An empty folder means the Downloads folder; a relative one is resolved against the working
    // directory.
    folder = folder.isEmpty() ? katalogPobrane() : QFileInfo(folder).absoluteFilePath();
    // mkpath creates missing parent folders; a folder that cannot be created or written ends with
    // 1.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
        err << "Nie można zapisać w folderze: " << folder << "\n";
        return 1;
    }
    const QString wypalony = QDir(folder).filePath(QFileInfo(pdf).fileName());
    // With the plan's own folder as output, the annotated PDF would overwrite the plan, so this is
    // refused.
    if (QFileInfo(wypalony).absoluteFilePath() == pdf) {
        err << "Folder wyjściowy jest folderem planu — plan zostałby nadpisany; podaj inny folder (--out)\n";
        return 1;
    }

    // From here on, diagnostics go to the error stream, so standard output carries only the saved
    // paths.
    ustawWyjscieDiagnostyki(stderr);
    // The plan opened as the plan screen opens it, with the screen's writers on its commit chain:
    // the notes workbook, then the exports, which build from the snapshot that commit saved.
    SesjaPlanu sesja(pdf);
    // A damaged notes file is reported apart from other failures to open the plan, and both end
    // with 1 before anything is written.
    try {
        sesja.otworz();
    } catch (const BladPlanu& b) {
        err << "Uszkodzony plik notatek planu — plik zostaje bez zmian: " << QString::fromUtf8(b.what()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "Nie można przygotować planu do eksportu: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    QStringList uwagiZapisu;
    // Session messages are collected and printed after the loop, ahead of the paths and errors.
    QObject::connect(&sesja, &SesjaPlanu::komunikat, [&uwagiZapisu](const QString& t) { uwagiZapisu << t; });
    sesja.dolaczPisarza(std::make_shared<PisarzSkoroszytu>());
    auto pisarz = std::make_shared<PisarzEksportu>();
    sesja.dolaczPisarza(pisarz);

    // Shared by every order; zostalo counts the orders whose completion callback has not run yet.
    struct Wynik {
        QStringList sciezki;
        QStringList bledy;
        bool porazka = false;
        int zostalo = 0;
    };
    auto wynik = std::make_shared<Wynik>();
    auto pamiec = std::make_shared<PamiecZdjecPdf>();
    const UstawieniaWypalania ustawienia = UstawieniaWypalania::zPreferencji(PreferencjePlanu::czytaj(*preferencje(), pdf));
    QEventLoop petla;
    // One order per file, as the screen's buttons give them; they run one after another.
    auto zamow = [&](std::function<void(const DaneWypalania&)> praca) {
        ++wynik->zostalo;
        return pisarz->zamow({[praca = std::move(praca), ustawienia, wynik](const MigawkaPlanu& m) {
                                  try {
                                      // An exception is recorded as an error and a failure, and
                                      // the completion callback still runs, so the count always
                                      // reaches zero.
                                      praca(daneWypalania(m.pdfPath, m.plan.dane, ustawienia));
                                  } catch (const std::exception& e) {
                                      wynik->bledy << QString::fromUtf8(e.what());
                                      wynik->porazka = true;
                                  }
                              },
                              [wynik, &petla] {
                                  if (--wynik->zostalo == 0)
                                      petla.quit();
                              }});
    };
    QList<quint64> numery;
    // The annotated PDF is always ordered, and always first.
    numery << zamow([wynik, pamiec, folder, wypalony](const DaneWypalania& dane) {
        QByteArray bajty;
        try {
            bajty = bajtyPdfWypalonego(dane, *pamiec);
        } catch (const BladEksportu& e) {
            wynik->bledy << QStringLiteral("Nie udało się zbudować PDF: ") + QString::fromUtf8(e.what());
            wynik->porazka = true;
            return;
        }
        usunPozostawioneZapisy(folder);
        zapiszPlikAtomowo(wypalony, bajty);
        wynik->sciezki << wypalony;
    });
    if (zalaczniki)
        numery << zamow([wynik, pamiec, folder](const DaneWypalania& dane) {
            WynikPdfPlanu w;
            try {
                w = pdfZZalacznikami(dane, *pamiec, {}, folder);
            } catch (const std::exception& e) {
                w.budowa.komunikat = QString::fromUtf8(e.what());
            }
            // Missing note files are reported as errors but leave the exit code at 0, because the
            // PDF was saved.
            if (!w.budowa.ok) {
                wynik->bledy << QStringLiteral("Nie udało się zbudować PDF: ") + w.budowa.komunikat;
                wynik->porazka = true;
            } else if (!w.zapis.ok) {
                wynik->bledy << komunikatPdf(w.budowa, w.zapis);
                wynik->porazka = true;
            } else {
                wynik->sciezki << *w.zapis.sciezka;
                if (!w.budowa.brakujace.isEmpty())
                    wynik->bledy << QStringLiteral("Brakuje plików z notatek: ") + w.budowa.brakujace.join(QStringLiteral(", "));
            }
        });
    if (zip)
        numery << zamow([wynik, pamiec, folder](const DaneWypalania& dane) {
            const WynikUdostepniania w = zipPlanu(dane, *pamiec, {}, folder);
            if (w.ok) {
                wynik->sciezki << *w.sciezka;
            } else {
                wynik->bledy << komunikatZip(w);
                wynik->porazka = true;
            }
        });
    // If the commit ran the writers, no order is waiting; otherwise each waiting order runs on the
    // session's current snapshot.
    sesja.commit().then(&sesja, [&sesja, pisarz, numery] {
        // A commit that stopped before its writers (the plan JSON could not be saved) leaves the
        // orders waiting: as on the screen, they run from the document in memory.
        for (const quint64 n : numery)
            if (pisarz->czeka(n))
                pisarz->uruchomPoza(n, sesja.migawka());
    });
    // Blocks until every order is done; at least one order is queued, so the loop has something to
    // end it.
    petla.exec();
    for (const QString& u : uwagiZapisu)
        err << u << "\n";
    for (const QString& s : wynik->sciezki)
        out << s << "\n";
    for (const QString& b : wynik->bledy)
        err << b << "\n";
    // Any recorded failure makes the exit code 1, even when some files were saved.
    return wynik->porazka ? 1 : 0;
}

} // namespace

// Registers the handler under the name "export", with the same syntax text used in the usage
// errors.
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
