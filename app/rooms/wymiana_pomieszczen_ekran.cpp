/*
 * Runs the plan screen's two rooms exchange actions. Export writes the document's rooms as JSON
 * into a chosen folder. Import reads a chosen JSON file, drops rooms on pages the loaded PDF
 * lacks, asks for confirmation with a preview and appends the rooms through the plan's dopisz
 * callback. Both actions first pass the tap guard, and each outcome ends in a message on the
 * screen widget, which is skipped once that widget is gone.
 */
#include "app/rooms/wymiana_pomieszczen_ekran.h"

#include "app/diag/dziennik.h"
#include "app/diag/komunikaty.h"
#include "app/rooms/import_pomieszczen_dialog.h"
#include "app/viewer/tap_guard.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// The interval given to the tap guard by both actions.
constexpr int kPrzerwaMs = 1000;
} // namespace

WymianaPomieszczen::WymianaPomieszczen(QWidget* ekran, TapGuard& tapGuard, Plan plan, QObject* rodzic)
    : QObject(rodzic), ekran_(ekran), tapGuard_(tapGuard), plan_(std::move(plan))
{
    // The default choosers turn the empty string a cancelled Qt dialog returns into nullopt; tests
    // can replace these three callbacks.
    wybierzFolder = [this](const QString& tytul) -> std::optional<QString> {
        const QString f = QFileDialog::getExistingDirectory(ekran_, tytul);
        return f.isEmpty() ? std::nullopt : std::optional<QString>(f);
    };
    wybierzPlik = [this](const QString& tytul) -> std::optional<QString> {
        const QString f = QFileDialog::getOpenFileName(ekran_, tytul, {}, QStringLiteral("JSON (*.json)"));
        return f.isEmpty() ? std::nullopt : std::optional<QString>(f);
    };
    potwierdz = [this](const QString& nazwa, const PlikPomieszczen& plik, const PodgladImportu& podglad) {
        return potwierdzImportPomieszczen(ekran_, nazwa, plik, podglad);
    };
}

void WymianaPomieszczen::pokaz(const QString& tekst)
{
    // ekran_ is a QPointer, so it reads null once the widget is destroyed and the message is
    // dropped.
    if (ekran_)
        komunikat(ekran_, tekst);
}

void WymianaPomieszczen::pomieszczeniaEksport()
{
    if (!tapGuard_.allow(QStringLiteral("pomieszczenia_eksport"), kPrzerwaMs))
        return;
    const PlanDokument* d = plan_.dokument();
    if (!d || d->pomieszczenia.isEmpty()) {
        pokaz(QStringLiteral("Nie ma pomieszczeń do zapisania"));
        return;
    }
    const QString pdf = plan_.pdfPath();
    // The JSON carries the room counter and the scale along with the rooms, and names the plan by
    // its file name only.
    const QByteArray tekst = pomieszczeniaDoJson(d->pomieszczenia, d->licznikPomieszczen, QFileInfo(pdf).fileName(), d->skalaPtNaMetr);
    const QString nazwa = nazwaPlikuPomieszczen(pdf);
    const auto folder = wybierzFolder(QStringLiteral("Gdzie zapisać „") + nazwa + QStringLiteral("”?"));
    // Cancelling the chooser still saves, next to the plan.
    const QString sciezka = QDir(folder.value_or(QFileInfo(pdf).absolutePath())).filePath(nazwa);
    try {
        zapiszPlikPomieszczen(sciezka, tekst);
    } catch (const std::exception& e) {
        // A failed write is logged with the full path and shown to the user, and the success
        // message is never reached.
        Dziennik::blad(QStringLiteral("POMIESZCZENIA nie zapisałem pliku wymiany (") + sciezka + u')', QString::fromUtf8(e.what()));
        pokaz(QStringLiteral("Nie udało się zapisać pomieszczeń: ") + QString::fromUtf8(e.what()));
        return;
    }
    pokaz(QStringLiteral("Pomieszczenia (") + QString::number(d->pomieszczenia.size()) + QStringLiteral(") zapisane: ") +
          QDir::toNativeSeparators(sciezka));
}

void WymianaPomieszczen::pomieszczeniaImport()
{
    if (!tapGuard_.allow(QStringLiteral("pomieszczenia_import"), kPrzerwaMs))
        return;
    const auto wybrany = wybierzPlik(QStringLiteral("Wybierz plik z pomieszczeniami (JSON)"));
    if (!wybrany)
        return;
    const QString nazwa = QFileInfo(*wybrany).fileName();
    PlikPomieszczen plik;
    try {
        plik = wczytajPlikPomieszczen(*wybrany);
    } catch (const std::exception& e) {
        pokaz(QStringLiteral("Nie udało się odczytać „") + nazwa + QStringLiteral("”: ") + QString::fromUtf8(e.what()));
        return;
    }
    // With no PDF loaded the count is 0, so every room is kept whatever its page.
    if (const int stron = plan_.liczbaStron(); stron > 0)
        odrzucBrakujaceStrony(plik, stron);
    if (plik.pomieszczenia.isEmpty()) {
        // Skipped entries are described only when there were any; otherwise the plain message is
        // shown.
        const QString pominiete = opisPominietych(plik.pominiete);
        pokaz(pominiete.isEmpty() ? QStringLiteral("Plik nie ma żadnego pomieszczenia")
                                  : QStringLiteral("Plik nie ma żadnego pomieszczenia. ") + pominiete);
        return;
    }
    const PlanDokument* d = plan_.dokument();
    if (!d)
        return;
    // The preview is computed against the plan's current scale before the question, and its count
    // is what the final message reports.
    const PodgladImportu podglad = podgladImportu(plik, d->skalaPtNaMetr, QFileInfo(plan_.pdfPath()).fileName());
    if (!potwierdz(nazwa, plik, podglad))
        return;
    // The screen may have closed or the plan changed while the question was open.
    d = plan_.dokument();
    if (!d || !ekran_)
        return;
    // The change set is built from the counter of the freshly read document, not from the one seen
    // before the question.
    plan_.dopisz(zestawImportu(plik.pomieszczenia, d->licznikPomieszczen, nazwa));
    pokaz(komunikatDopisania(podglad.liczba, nazwa));
}
