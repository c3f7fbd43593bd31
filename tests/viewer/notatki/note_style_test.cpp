/*
 * Tests how a note looks: its colour from a stored choice or else from photo and voice, the icon
 * chosen by a stored index, the palette, the number's font size by digit count, and that each icon
 * stays inside its box. Notes are built with notatka, whose optional arguments give photo, voice
 * and video file names.
 */
#include "app/viewer/notatki/note_style.h"

#include "pomoc.h"
#include "../../support/qt_app.h"

#include <gtest/gtest.h>

namespace {

struct PrzypadekKoloru {
    std::optional<int> rgb;
    bool zdjecie, glos, film;
    uint32_t oczekiwany;
};

TEST(NoteStyle, ColourByChoiceElseByPhotoAndVoiceNeverByVideo)
{
    // No choice: photo gives blue, voice green, both purple and neither red, with video never
    // changing it. Any stored colour wins, even 0x000000, so zero counts as a choice and not as
    // absent.
    const PrzypadekKoloru przypadki[] = {
        {std::nullopt, false, false, false, 0xF44336},
        {std::nullopt, true, false, false, 0x1E88E5},
        {std::nullopt, false, true, false, 0x43A047},
        {std::nullopt, true, true, false, 0x8E24AA},
        {std::nullopt, false, false, true, 0xF44336},
        {std::nullopt, true, false, true, 0x1E88E5},
        {0x00897B, true, true, true, 0x00897B},
        {0x00897B, false, false, false, 0x00897B},
        {0x000000, true, false, false, 0x000000},
        // Only the colour bits of a stored value count; the mark is always opaque.
        {int(0x7F123456), false, false, false, 0x123456},
    };
    for (const auto& p : przypadki) {
        Note n = notatka(1, 1, QStringLiteral("x"), p.zdjecie ? std::optional<QString>(QStringLiteral("a.jpg")) : std::nullopt,
                         p.glos ? std::optional<QString>(QStringLiteral("a.wav")) : std::nullopt,
                         p.film ? std::optional<QString>(QStringLiteral("a.mp4")) : std::nullopt);
        n.rgb = p.rgb;
        // The expected colour is printed in hex on failure.
        EXPECT_EQ(noteRgbFor(n), p.oczekiwany) << std::hex << p.oczekiwany;
        const QColor c = noteColorFor(n);
        // Colours are always fully opaque, whatever bits were stored.
        EXPECT_EQ(c.alpha(), 255);
        EXPECT_EQ(c.rgb() & 0xFFFFFFu, p.oczekiwany);
    }
}

TEST(NoteStyle, EmptyFileNamesCountAsNoMedia)
{
    // Empty strings for photo and voice are treated like missing files.
    Note n = notatka(1, 1, QString(), QString(), QString());
    EXPECT_EQ(noteRgbFor(n), kKolorBezMediow);
}

TEST(NoteStyle, ClearingTheChoiceBringsBackTheContentColour)
{
    Note n = notatka(1, 1, QString(), QStringLiteral("f.jpg"));
    n.rgb = 0xFDD835;
    EXPECT_EQ(noteRgbFor(n), 0xFDD835u);
    // Clearing the stored choice returns the colour from the contents, here the photo colour.
    n.rgb.reset();
    EXPECT_EQ(noteRgbFor(n), kKolorZdjecie);
}

TEST(NoteStyle, StoredIconIndexOutsideTheSetMeansComment)
{
    // Only 1 to 6 select their own icons; missing, 0, negative or larger indices all give the
    // comment icon.
    const std::pair<std::optional<int>, NoteIcon> przypadki[] = {
        {std::nullopt, NoteIcon::comment}, {-1, NoteIcon::comment},   {0, NoteIcon::comment},
        {1, NoteIcon::note},               {2, NoteIcon::paragraph},  {3, NoteIcon::newParagraph},
        {4, NoteIcon::insert},             {5, NoteIcon::key},        {6, NoteIcon::help},
        {7, NoteIcon::comment},            {9, NoteIcon::comment},
    };
    for (const auto& [zapisany, ikona] : przypadki)
        EXPECT_EQ(noteIconZ(zapisany), ikona) << zapisany.value_or(-99);
    EXPECT_EQ(nazwaIkonyPdf(NoteIcon::newParagraph), QStringLiteral("NewParagraph"));
    // An out-of-range index also gives the comment name in the PDF.
    EXPECT_EQ(nazwaIkonyPdf(noteIconZ(9)), QStringLiteral("Comment"));
}

TEST(NoteStyle, PaletteInChooserOrderWithNames)
{
    const auto& p = paletaNotatek();
    ASSERT_EQ(p.size(), 8);
    // The chooser order, from index 0 to 7; index 2 is the green used by the editor test.
    const uint32_t kolory[] = {0xF44336, 0x1E88E5, 0x43A047, 0x8E24AA, 0xFB8C00, 0xFDD835, 0xD81B60, 0x00897B};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i].rgb, kolory[i]);
    EXPECT_EQ(p[4].nazwa, QStringLiteral("pomarańczowy"));
    EXPECT_EQ(p[7].nazwa, QStringLiteral("morski"));
}

TEST(NoteStyle, NumberFontSizeByDigitCount)
{
    // One digit gives 13.5, two digits 11, and three or more 9.
    const std::pair<int64_t, double> przypadki[] = {
        {1, 13.5}, {7, 13.5}, {9, 13.5}, {10, 11}, {99, 11}, {100, 9}, {999, 9}, {12345, 9},
    };
    for (const auto& [nr, rozmiar] : przypadki)
        EXPECT_DOUBLE_EQ(rozmiarCzcionkiNumeru(nr), rozmiar) << nr;
}

TEST(NoteStyle, EveryIconDrawsInsideItsBox)
{
    ensureQtApp();
    for (int i = 0; i < kLiczbaIkonNotatek; ++i) {
        // A 40 x 40 transparent image with the icon drawn in the 20 x 20 box at (10, 10).
        QImage img(40, 40, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            rysujIkoneNotatki(p, QRectF(10, 10, 20, 20), NoteIcon(i), Qt::black);
        }
        int wewnatrz = 0, poza = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (qAlpha(img.pixel(x, y)) > 40)
                    (QRect(9, 9, 22, 22).contains(x, y) ? wewnatrz : poza)++;
        // At least 20 visible pixels inside, so an icon that draws nothing also fails.
        EXPECT_GT(wewnatrz, 20) << i;
        EXPECT_EQ(poza, 0) << i;
    }
}

} // namespace
