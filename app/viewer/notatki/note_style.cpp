/*
 * Turns a note's stored icon index and colour into what is drawn and exported: the PDF annotation
 * name and label of each of the seven icons, a vector drawing of each icon, the RGB colour from an
 * explicit choice or from the note's media, the chooser palette, and the number's font size by
 * digit count. The drawing sizes each glyph from the box it is given, so callers pass only a
 * rectangle and a colour.
 */
#include "app/viewer/notatki/note_style.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>

NoteIcon noteIconZ(std::optional<int> zapisany)
{
    // Example: a stored 7 equals kLiczbaIkonNotatek and falls back to comment, while 6 maps to
    // help.
    if (!zapisany || *zapisany < 0 || *zapisany >= kLiczbaIkonNotatek)
        return NoteIcon::comment;
    return static_cast<NoteIcon>(*zapisany);
}

NoteIcon noteIconFor(const Note& note)
{
    return noteIconZ(note.icon);
}

QString nazwaIkonyPdf(NoteIcon ikona)
{
    switch (ikona) {
    case NoteIcon::comment: return QStringLiteral("Comment");
    case NoteIcon::note: return QStringLiteral("Note");
    case NoteIcon::paragraph: return QStringLiteral("Paragraph");
    case NoteIcon::newParagraph: return QStringLiteral("NewParagraph");
    case NoteIcon::insert: return QStringLiteral("Insert");
    case NoteIcon::key: return QStringLiteral("Key");
    case NoteIcon::help: return QStringLiteral("Help");
    }
    // Reached only when the value is none of the seven enumerators, such as an integer cast into
    // NoteIcon; it then exports like the fallback icon.
    return QStringLiteral("Comment");
}

QString etykietaIkony(NoteIcon ikona)
{
    switch (ikona) {
    case NoteIcon::comment: return QStringLiteral("Komentarz");
    case NoteIcon::note: return QStringLiteral("Notatka");
    case NoteIcon::paragraph: return QStringLiteral("Akapit");
    case NoteIcon::newParagraph: return QStringLiteral("Nowy akapit");
    case NoteIcon::insert: return QStringLiteral("Wstaw");
    case NoteIcon::key: return QStringLiteral("Klucz");
    case NoteIcon::help: return QStringLiteral("Pomoc");
    }
    return QStringLiteral("Komentarz");
}

namespace {

// Text glyphs drawn centred and scaled to the box, so they follow the box size like the paths.
void znak(QPainter& p, const QRectF& r, const QString& z, double skala)
{
    // The painter's current font is copied so its family follows the caller, and only weight and
    // pixel size change. Example: a 20 px high box at skala 0.95 gives 19 px; qMax keeps at least
    // 1 px for tiny boxes.
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(qMax(1, qRound(r.height() * skala)));
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, z);
}

} // namespace

void rysujIkoneNotatki(QPainter& p, const QRectF& pole, NoteIcon ikona, const QColor& kolor)
{
    // The save and restore around the whole drawing keep the pens, fonts and antialiasing set
    // below from leaking into the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The glyph is drawn in the largest centred square inside pole, on a 24-unit grid where u is
    // one unit. Example: pole 48x30 gives s = 30, r = (9, 0, 30, 30) and u = 1.25, so pt(12, 12)
    // lands at (24, 15).
    const double s = qMin(pole.width(), pole.height());
    const QRectF r(pole.center().x() - s / 2, pole.center().y() - s / 2, s, s);
    const double u = s / 24.0;
    auto pt = [&](double x, double y) { return QPointF(r.left() + x * u, r.top() + y * u); };
    // Used only for the plus of newParagraph; its width scales with the grid but never drops below
    // 1.
    QPen pioro(kolor, qMax(1.0, 1.8 * u));
    pioro.setJoinStyle(Qt::RoundJoin);
    pioro.setCapStyle(Qt::RoundCap);
    switch (ikona) {
    case NoteIcon::comment: {
        // Speech bubble with a tail at the bottom left.
        QPainterPath b;
        b.addRoundedRect(QRectF(pt(2, 3), pt(22, 17)), 3 * u, 3 * u);
        QPainterPath ogon;
        ogon.moveTo(pt(6, 16));
        ogon.lineTo(pt(5, 22));
        ogon.lineTo(pt(12, 16));
        ogon.closeSubpath();
        // Bubble and tail are united into one outline and filled once, so their overlap is a
        // single shape rather than two fills.
        p.fillPath(b.united(ogon), kolor);
        break;
    }
    case NoteIcon::note: {
        // A sheet with a folded corner and two lines of writing.
        QPainterPath k;
        k.moveTo(pt(4, 2));
        k.lineTo(pt(15, 2));
        k.lineTo(pt(20, 7));
        k.lineTo(pt(20, 22));
        k.lineTo(pt(4, 22));
        k.closeSubpath();
        p.fillPath(k, kolor);
        p.setPen(QPen(Qt::white, qMax(1.0, 1.5 * u)));
        p.drawLine(pt(7, 12), pt(17, 12));
        p.drawLine(pt(7, 16), pt(15, 16));
        break;
    }
    case NoteIcon::paragraph:
        // drawText paints with the pen, not a brush, so the colour is set as the pen before each
        // text glyph.
        p.setPen(kolor);
        znak(p, r, QStringLiteral("¶"), 0.95);
        break;
    case NoteIcon::newParagraph:
        p.setPen(kolor);
        // The pilcrow gets the lower-left 18x20 units, leaving the top-right corner for the plus
        // drawn with pioro.
        znak(p, QRectF(pt(0, 4), pt(18, 24)), QStringLiteral("¶"), 0.95);
        p.setPen(pioro);
        p.drawLine(pt(19, 2), pt(19, 10));
        p.drawLine(pt(15, 6), pt(23, 6));
        break;
    case NoteIcon::insert: {
        // A caret pointing up, as proof-readers mark an insertion.
        QPainterPath d;
        d.moveTo(pt(3, 21));
        d.lineTo(pt(12, 4));
        d.lineTo(pt(21, 21));
        d.lineTo(pt(16, 21));
        d.lineTo(pt(12, 12));
        d.lineTo(pt(8, 21));
        d.closeSubpath();
        p.fillPath(d, kolor);
        break;
    }
    case NoteIcon::key: {
        QPainterPath g;
        g.addEllipse(QRectF(pt(2, 4), pt(12, 14)));
        QPainterPath otwor;
        otwor.addEllipse(QRectF(pt(5, 7), pt(9, 11)));
        // The ring is the outer circle minus the hole, so the hole shows what lies under the icon
        // instead of being painted over.
        p.fillPath(g.subtracted(otwor), kolor);
        p.setPen(QPen(kolor, 2.6 * u, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(pt(11, 11), pt(21, 21));
        p.drawLine(pt(17, 17), pt(14, 20));
        p.drawLine(pt(20, 20), pt(17, 23));
        break;
    }
    case NoteIcon::help: {
        QPainterPath k;
        k.addEllipse(QRectF(pt(2, 2), pt(22, 22)));
        p.fillPath(k, kolor);
        p.setPen(Qt::white);
        znak(p, r, QStringLiteral("?"), 0.7);
        break;
    }
    }
    p.restore();
}

uint32_t noteRgbFor(std::optional<int> wybrany, bool maZdjecie, bool maGlos)
{
    // Only the low 24 bits of a chosen value count, so a stored -1 becomes 0xFFFFFF. A chosen
    // colour wins even for a note with both photo and voice.
    if (wybrany)
        return static_cast<uint32_t>(*wybrany) & 0xFFFFFFu;
    if (maZdjecie && maGlos)
        return kKolorZdjecieIGlos;
    if (maZdjecie)
        return kKolorZdjecie;
    if (maGlos)
        return kKolorGlos;
    return kKolorBezMediow;
}

uint32_t noteRgbFor(const Note& note)
{
    // A file name that is set but empty counts as no media.
    const bool zdjecie = note.photo && !note.photo->isEmpty();
    const bool glos = note.audio && !note.audio->isEmpty();
    return noteRgbFor(note.rgb, zdjecie, glos);
}

QColor kolorRgb(uint32_t rgb)
{
    // Alpha 0xFF is ORed over the masked RGB, so 0x1E88E5 becomes 0xFF1E88E5.
    return QColor::fromRgb(0xFF000000u | (rgb & 0xFFFFFFu));
}

QColor noteColorFor(const Note& note)
{
    return kolorRgb(noteRgbFor(note));
}

const QList<KolorPalety>& paletaNotatek()
{
    static const QList<KolorPalety> paleta{
        {0xF44336, QStringLiteral("czerwony")},   {0x1E88E5, QStringLiteral("niebieski")},
        {0x43A047, QStringLiteral("zielony")},    {0x8E24AA, QStringLiteral("fioletowy")},
        {0xFB8C00, QStringLiteral("pomarańczowy")}, {0xFDD835, QStringLiteral("żółty")},
        {0xD81B60, QStringLiteral("różowy")},     {0x00897B, QStringLiteral("morski")},
    };
    return paleta;
}

double rozmiarCzcionkiNumeru(int64_t nr)
{
    // Digits of the number as drawn, the minus sign not counted.
    const uint64_t v = nr < 0 ? static_cast<uint64_t>(-(nr + 1)) + 1 : static_cast<uint64_t>(nr);
    if (v < 10)
        return 13.5;
    if (v < 100)
        return 11;
    return 9;
}
