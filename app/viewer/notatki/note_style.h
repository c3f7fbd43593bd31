#pragma once
// How a note looks: its icon, its colour by content or by choice, the chooser's palette, and
// the size of the number drawn inside its mark.

#include "app/model/rekordy.h"

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class QPainter;
class QRectF;

// Index = the value stored in the note; the same seven icons as the PDF text annotations.
enum class NoteIcon { comment, note, paragraph, newParagraph, insert, key, help };
inline constexpr int kLiczbaIkonNotatek = 7;

// A missing, negative or too large stored index means the comment icon.
NoteIcon noteIconZ(std::optional<int> zapisany);
NoteIcon noteIconFor(const Note& note);
// The PDF annotation name ("Comment", "NewParagraph" ...).
QString nazwaIkonyPdf(NoteIcon ikona);
QString etykietaIkony(NoteIcon ikona);
// Draws the icon's glyph filling `pole` in `kolor`.
void rysujIkoneNotatki(QPainter& p, const QRectF& pole, NoteIcon ikona, const QColor& kolor);

// Colours by content when none was chosen.
inline constexpr uint32_t kKolorZdjecieIGlos = 0x8E24AA;
inline constexpr uint32_t kKolorZdjecie = 0x1E88E5;
inline constexpr uint32_t kKolorGlos = 0x43A047;
inline constexpr uint32_t kKolorBezMediow = 0xF44336;

// 0xRRGGBB: the chosen colour, else by photo and voice recording (a video does not count).
uint32_t noteRgbFor(std::optional<int> wybrany, bool maZdjecie, bool maGlos);
uint32_t noteRgbFor(const Note& note);
// Always fully opaque.
QColor noteColorFor(const Note& note);
QColor kolorRgb(uint32_t rgb);

struct KolorPalety {
    uint32_t rgb;
    QString nazwa;
};
// The eight colours of the appearance chooser, in its order.
const QList<KolorPalety>& paletaNotatek();

// Point size of the number in a note's mark: 13.5 for one digit, 11 for two, 9 for more.
double rozmiarCzcionkiNumeru(int64_t nr);
