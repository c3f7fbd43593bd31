#pragma once
// The rooms exchange file: every room of a plan in one JSON file that another copy of the same
// plan (another device, a re-issued drawing) can take over.

#include "app/model/pomieszczenie.h"
#include "app/plan/sesja_planu.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

// A file that cannot be taken over; the message is the text shown after the file name.
class BladPlikuPomieszczen : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Entries of an otherwise good file that were left out, by reason.
struct PominieteObrysy {
    int malo = 0;         // fewer than 3 corners
    int wspolrzedne = 0;  // a coordinate that is no number (NaN is written as null)
    int strona = 0;       // a page the plan's PDF does not have
    int razem() const { return malo + wspolrzedne + strona; }
    friend bool operator==(const PominieteObrysy&, const PominieteObrysy&) = default;
};

struct PlikPomieszczen {
    QList<Pomieszczenie> pomieszczenia;
    QString plan;      // "" when missing
    QString zapisano;  // "" when missing
    std::optional<double> skalaPtNaMetr;
    PominieteObrysy pominiete;
};

// Larger files are refused before reading; a plan's rooms stay far below this.
constexpr qint64 kMaksRozmiarPlikuPomieszczen = 32LL * 1024 * 1024;

// The file text (UTF-8, indented by two spaces); `teraz` is the local time written as "zapisano".
QByteArray pomieszczeniaDoJson(const QList<Pomieszczenie>& pomieszczenia, int64_t licznik, const QString& plan,
                               std::optional<double> skalaPtNaMetr, const QDateTime& teraz = QDateTime::currentDateTime());
// Throws BladPlikuPomieszczen with the reason; entries that cannot be drawn are left out and counted.
PlikPomieszczen pomieszczeniaZJson(std::string_view tekst);
// Copies numbered licznik + 1, licznik + 2, … in list order, with everything else kept
// (parameters too: the required illuminance and heights typed in must travel with the room).
QList<Pomieszczenie> pomieszczeniaZNowymiId(const QList<Pomieszczenie>& pomieszczenia, int64_t licznik);

// Leaves out rooms on a page below 1 or beyond `liczbaStron`, counting them.
void odrzucBrakujaceStrony(PlikPomieszczen& plik, int liczbaStron);
// "Pominięto N obrysów: …" with the reasons, or "" when nothing was left out.
QString opisPominietych(const PominieteObrysy& p);

// "<plan name without extension>_pomieszczenia.json".
QString nazwaPlikuPomieszczen(const QString& pdfPath);
// Written through a temporary file and a rename; throws std::runtime_error.
void zapiszPlikPomieszczen(const QString& sciezka, const QByteArray& tekst);
// Reads with the size cap; throws BladPlikuPomieszczen.
PlikPomieszczen wczytajPlikPomieszczen(const QString& sciezka);

// The take-over of a read file into a plan, as the import dialog shows and performs it.
struct PodgladImportu {
    int liczba = 0;
    QString poleTekst;          // "12,34 m²" style sum, or pt² without a scale
    bool innaSkala = false;     // both scales known and more than 0.5 pt/m apart
    bool innyPlan = false;      // the file names another plan
    QString liniaSkali;         // the scale warning, when innaSkala
};
PodgladImportu podgladImportu(const PlikPomieszczen& plik, std::optional<double> skalaPlanu, const QString& nazwaPlanu);
// The lines of the import dialog, in order (the last two are the warnings, when they apply).
QStringList linieImportu(const PlikPomieszczen& plik, const PodgladImportu& podglad);
extern const char* const kOstrzezenieInnegoPlanu;
// The take-over as one edit of the plan: the file's rooms numbered on from the counter, appended.
ZestawZmian zestawImportu(const QList<Pomieszczenie>& zPliku, int64_t licznik, const QString& nazwaPliku);
// "Dopisano n pomieszczenie/pomieszczeń z „file”".
QString komunikatDopisania(int n, const QString& nazwaPliku);
