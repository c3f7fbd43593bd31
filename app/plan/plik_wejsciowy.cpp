/*
 * Checks input files before the program reads them. powodOdrzuceniaPliku returns a Polish message
 * for the first failed check of existence, kind, permission, emptiness or size, and
 * powodOdrzuceniaPdf adds a test for the PDF header. czytajPlikWejsciowy runs the same checks and
 * then reads at most maks bytes. plikPdfZaszyfrowany scans the whole file in overlapping 1 MiB
 * pieces for an /Encrypt name that is followed by a PDF delimiter.
 */
#include "app/plan/plik_wejsciowy.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

QString wMb(qint64 bajty)
{
    // Uses binary megabytes with one decimal and the Polish decimal comma: 1572864 bytes gives
    // "1,5 MB".
    return QLocale(QLocale::Polish).toString(double(bajty) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

bool ogranicznikPdf(char c)
{
    return std::strchr(" \t\r\n\f/<>[]()%", c) != nullptr || c == '\0';
}

} // namespace

std::optional<QString> powodOdrzuceniaPliku(const QString& sciezka, qint64 maks)
{
    const QFileInfo fi(sciezka);
    // A dangling symbolic link fails exists() but passes isSymLink(), so it reaches its own
    // message on the next test instead of "no such file".
    if (sciezka.isEmpty() || (!fi.exists() && !fi.isSymLink()))
        return QStringLiteral("Nie ma takiego pliku: ") + sciezka;
    if (!fi.exists())
        return QStringLiteral("Dowiązanie prowadzi do pliku, którego nie ma: ") + sciezka;
    if (fi.isDir())
        return QStringLiteral("To jest folder, a nie plik: ") + sciezka;
    if (!fi.isFile())
        return QStringLiteral("To nie jest zwykły plik (urządzenie, potok albo gniazdo): ") + sciezka;
    if (!fi.isReadable())
        return QStringLiteral("Brak uprawnień do odczytu pliku: ") + sciezka;
    if (fi.size() == 0)
        return QStringLiteral("Plik jest pusty: ") + sciezka;
    if (fi.size() > maks)
        return QStringLiteral("Plik jest za duży (%1, najwyżej %2): ").arg(wMb(fi.size()), wMb(maks)) + sciezka;
    return std::nullopt;
}

std::optional<QString> powodOdrzuceniaPdf(const QString& sciezka)
{
    if (auto p = powodOdrzuceniaPliku(sciezka, kMaksRozmiarPdf))
        return p;
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Nie udało się otworzyć pliku do odczytu: ") + sciezka;
    const QByteArray poczatek = f.read(1024);
    // The header may sit anywhere within the first 1024 bytes, not only at offset 0.
    if (!poczatek.contains("%PDF-"))
        return QStringLiteral("To nie jest plik PDF (brak nagłówka %PDF-): ") + sciezka;
    return std::nullopt;
}

bool pdfMaSzyfrowanie(std::string_view bajty)
{
    constexpr std::string_view klucz = "/Encrypt";
    // Every occurrence is tested, so "/EncryptMetadata" alone does not count while "/Encrypt 5 0
    // R" does. An occurrence at the very end of the bytes has no following character and does not
    // count.
    for (size_t i = bajty.find(klucz); i != std::string_view::npos; i = bajty.find(klucz, i + 1)) {
        const size_t po = i + klucz.size();
        if (po < bajty.size() && ogranicznikPdf(bajty[po]))
            return true;
    }
    return false;
}

bool plikPdfZaszyfrowany(const QString& sciezka)
{
    QFile f(sciezka);
    if (!QFileInfo(sciezka).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    // Pieces overlap by the key's length, so a name cut in two is still found.
    constexpr qint64 kKawalek = 1 << 20;
    // The overlap of 9 bytes is one more than the 8 of "/Encrypt", so a name ending exactly at a
    // piece's end is carried whole into the next round, and the next piece supplies its delimiter.
    constexpr int kZakladka = 9;
    const qint64 rozmiar = f.size();
    QByteArray ogon;
    for (qint64 przeczytane = 0; przeczytane < rozmiar;) {
        const QByteArray kawalek = f.read(std::min(kKawalek, rozmiar - przeczytane));
        // An empty read before the expected size is reached ends the scan with the answer "not
        // encrypted".
        if (kawalek.isEmpty())
            return false;
        przeczytane += kawalek.size();
        const QByteArray razem = ogon + kawalek;
        if (pdfMaSzyfrowanie(std::string_view(razem.constData(), size_t(razem.size()))))
            return true;
        ogon = razem.right(kZakladka);
    }
    return false;
}

std::optional<QByteArray> czytajPlikWejsciowy(const QString& sciezka, qint64 maks, QString* blad)
{
    auto odmowa = [&](const QString& powod) -> std::optional<QByteArray> {
        if (blad)
            *blad = powod;
        return std::nullopt;
    };
    if (auto p = powodOdrzuceniaPliku(sciezka, maks))
        return odmowa(*p);
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        return odmowa(QStringLiteral("Nie udało się otworzyć pliku do odczytu: ") + sciezka);
    // Reads no more than maks bytes even if the file grew after the check; a file that shrank
    // reads short and is refused.
    const qint64 rozmiar = std::min(f.size(), maks);
    QByteArray bajty = f.read(rozmiar);
    if (bajty.size() != rozmiar)
        return odmowa(QStringLiteral("Nie udało się odczytać całego pliku: ") + sciezka);
    return bajty;
}
