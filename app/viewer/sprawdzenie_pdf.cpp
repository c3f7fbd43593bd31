/*
 * Looks at a plan file on disk and explains a failed load. sprawdzPlikPdf reads only the first 5
 * bytes and up to 2048 final bytes; sprawdzBudowePdf adds a full parse by the PDF document
 * library; sprawdzIZapiszWDzienniku writes the quick result to the log. powodBleduWczytania turns
 * that result and the renderer's refusal, matched exactly against the odmowaRenderera strings,
 * into one message for the user.
 */
#include "app/viewer/sprawdzenie_pdf.h"

#include "app/diag/dziennik.h"

#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>

KontrolaPdf sprawdzPlikPdf(const QString& sciezka)
{
    KontrolaPdf k;
    const QFileInfo fi(sciezka);
    k.istnieje = fi.exists() && fi.isFile();
    // A missing or empty file returns before any read, with no read error set.
    k.rozmiar = k.istnieje ? fi.size() : -1;
    if (!k.istnieje || k.rozmiar <= 0)
        return k;
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly)) {
        k.bladOdczytu = f.errorString();
        return k;
    }
    const QByteArray poczatek = f.read(5);
    // For a 100-byte file the tail is the whole file and the seek goes to 0.
    const qint64 ogon = std::min<qint64>(2048, k.rozmiar);
    if (!f.seek(k.rozmiar - ogon)) {
        k.bladOdczytu = f.errorString();
        return k;
    }
    const QByteArray koniec = f.read(ogon);
    // A short read of either end counts as a read error; a fixed message stands in when Qt gives
    // none.
    if (poczatek.size() < 1 || koniec.size() != ogon) {
        k.bladOdczytu = f.errorString().isEmpty() ? QStringLiteral("niepełny odczyt") : f.errorString();
        return k;
    }
    // Exact 5-byte comparison, so a file shorter than 5 bytes never passes.
    k.naglowek = poczatek == QByteArrayLiteral("%PDF-");
    k.znacznikKonca = koniec.contains(QByteArrayLiteral("%%EOF"));
    return k;
}

KontrolaPdf sprawdzBudowePdf(const QString& sciezka)
{
    KontrolaPdf k = sprawdzPlikPdf(sciezka);
    // The structure is only parsed after a clean quick check with a header; otherwise budowa stays
    // nieSprawdzona.
    if (!k.istnieje || k.rozmiar <= 0 || k.bladOdczytu || !k.naglowek)
        return k;
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        // Recovery lets the library rebuild a damaged object table, so only files it still cannot
        // read are reported as broken.
        q.setAttemptRecovery(true);
        q.processFile(QFile::encodeName(sciezka).constData());
        // A page the tree points at but the file does not hold comes back as a null object.
        const auto strony = QPDFPageDocumentHelper(q).getAllPages();
        // At least one dictionary gives czytelna; a document with no pages at all gives bezStron,
        // as any_of on an empty list is false.
        const bool jakasCzytelna = std::any_of(strony.cbegin(), strony.cend(), [](QPDFPageObjectHelper s) {
            return s.getObjectHandle().isDictionary();
        });
        k.budowa = jakasCzytelna ? KontrolaPdf::Budowa::czytelna : KontrolaPdf::Budowa::bezStron;
    } catch (const QPDFExc& e) {
        // The objects are there but the pages cannot be reached: the page tree is broken.
        k.budowa = e.getErrorCode() == qpdf_e_pages ? KontrolaPdf::Budowa::bezStron : KontrolaPdf::Budowa::nieczytelna;
    } catch (const std::exception&) {
        // Any other exception counts as an unreadable structure.
        k.budowa = KontrolaPdf::Budowa::nieczytelna;
    }
    return k;
}

KontrolaPdf sprawdzIZapiszWDzienniku(const QString& sciezka)
{
    const KontrolaPdf k = sprawdzPlikPdf(sciezka);
    // Missing and empty files write no log line.
    if (!k.istnieje || k.rozmiar <= 0)
        return k;
    if (k.bladOdczytu) {
        Dziennik::blad(QStringLiteral("PLAN nie odczytałem pliku do sprawdzenia (") + sciezka + QStringLiteral(")"),
                       *k.bladOdczytu);
        return k;
    }
    Dziennik::info(QStringLiteral("PLAN sprawdzony: nagłówek=") +
                   (k.naglowek ? QStringLiteral("PDF") : QStringLiteral("brak")) +
                   QStringLiteral(" znacznik_konca=") + (k.znacznikKonca ? QStringLiteral("true") : QStringLiteral("false")) +
                   QStringLiteral(" rozmiar=") + QString::number(k.rozmiar));
    // A warning follows when the header or the end marker is missing.
    if (!k.wygladaDobrze())
        Dziennik::ostrzezenie(QStringLiteral("PLAN wygląda na niekompletny albo uszkodzony (") + sciezka + QStringLiteral(")"));
    return k;
}

QString powodBleduWczytania(const KontrolaPdf& plik, const std::optional<QString>& renderer)
{
    // Whole-string comparison; false whenever the renderer gave no answer.
    const auto mowi = [&renderer](const char16_t* tekst) { return renderer && *renderer == QStringView(tekst); };
    // What the file itself shows comes first: it is what the user can mend.
    if (!plik.istnieje)
        return QStringLiteral("Nie ma pliku — został przeniesiony, usunięty albo dysk jest niedostępny.");
    if (plik.bladOdczytu)
        return QStringLiteral("Nie da się odczytać pliku: ") + *plik.bladOdczytu + QLatin1Char('.');
    if (plik.rozmiar == 0)
        return QStringLiteral("Plik jest pusty (0 bajtów).");
    if (!plik.naglowek)
        return QStringLiteral("To nie jest plik PDF.");
    if (mowi(odmowaRenderera::haslo))
        return QStringLiteral("Plik PDF jest chroniony hasłem — zapisz go bez hasła i wczytaj ponownie.");
    if (mowi(odmowaRenderera::zabezpieczenie))
        return QStringLiteral("Plik PDF ma zabezpieczenie, którego program nie obsługuje.");
    // Past this point the renderer did answer, so the checks below may read its text.
    if (!renderer)
        return QStringLiteral("Wczytywanie trwało dłużej niż 12 s.");
    // A cut-off file is reported only after password and security refusals, which name the cause
    // more precisely.
    if (!plik.znacznikKonca)
        return QStringLiteral("Plik PDF jest niekompletny (urwany) — skopiuj go jeszcze raz.");
    if (mowi(odmowaRenderera::bezStron) || mowi(odmowaRenderera::bezKatalogu) ||
        plik.budowa == KontrolaPdf::Budowa::bezStron)
        return QStringLiteral("Uszkodzone drzewo stron — w pliku nie ma czytelnych stron.");
    if (mowi(odmowaRenderera::format) || mowi(odmowaRenderera::nieznany))
        return QStringLiteral("Uszkodzona budowa pliku PDF (tabela obiektów lub drzewo stron).");
    if (mowi(odmowaRenderera::pusty))
        return QStringLiteral("Nie udało się przygotować pliku do podglądu.");
    if (mowi(odmowaRenderera::czas))
        return QStringLiteral("Wczytywanie trwało zbyt długo.");
    if (mowi(odmowaRenderera::brakPliku))
        return QStringLiteral("Nie ma pliku — został przeniesiony, usunięty albo dysk jest niedostępny.");
    // An unrecognised refusal is shown as it stands; an empty one leaves the bare unknown-cause
    // sentence.
    return QStringLiteral("Przyczyna nieznana") + (renderer->isEmpty() ? QString() : QStringLiteral(": ") + *renderer) +
           QLatin1Char('.');
}
