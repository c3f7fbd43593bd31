#pragma once
// The quick look at a plan PDF before it goes to the renderer: does it start like a PDF and
// end with an end-of-file marker. It only informs the log; the renderer has the last word.

#include <QString>

#include <optional>

struct KontrolaPdf {
    bool istnieje = false;
    qint64 rozmiar = -1;
    bool naglowek = false;        // the first bytes are "%PDF-"
    bool znacznikKonca = false;   // "%%EOF" within the last 2048 bytes (the whole file if shorter)
    std::optional<QString> bladOdczytu;
    // Filled by sprawdzBudowePdf only: the PDF document library's look at the structure.
    enum class Budowa { nieSprawdzona, czytelna, bezStron, nieczytelna };
    Budowa budowa = Budowa::nieSprawdzona;

    bool wygladaDobrze() const { return naglowek && znacznikKonca; }
};

KontrolaPdf sprawdzPlikPdf(const QString& sciezka);
// The same and, when the file looks like a PDF, whether its objects and page tree can be read
// (the whole file is parsed: for a load that already failed, not for every opening).
KontrolaPdf sprawdzBudowePdf(const QString& sciezka);

// The renderer's words when it refuses a document.
namespace odmowaRenderera {
inline constexpr char16_t pusty[] = u"pusty plik";
inline constexpr char16_t bezKatalogu[] = u"plik PDF bez katalogu dokumentu";
inline constexpr char16_t format[] = u"nieprawidłowy format pliku PDF";
inline constexpr char16_t haslo[] = u"plik PDF chroniony hasłem";
inline constexpr char16_t zabezpieczenie[] = u"nieobsługiwane zabezpieczenie pliku PDF";
inline constexpr char16_t brakPliku[] = u"brak pliku";
inline constexpr char16_t bezStron[] = u"dokument bez stron";
inline constexpr char16_t czas[] = u"przekroczony czas wczytywania";
inline constexpr char16_t nieznany[] = u"nieznany błąd wczytywania";
} // namespace odmowaRenderera

// Why a plan could not be shown, for the user: from the look at the file and the renderer's
// answer (none when the renderer did not answer in time).
QString powodBleduWczytania(const KontrolaPdf& plik, const std::optional<QString>& renderer);
// Runs the check and writes its log lines.
KontrolaPdf sprawdzIZapiszWDzienniku(const QString& sciezka);
