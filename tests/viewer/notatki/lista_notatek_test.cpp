/*
 * Tests the pure helpers behind the notes list: search by number, page and text, the content
 * filter chips, hiding notes by type code, the list title, thumbnail size labels, the thumbnail
 * removal message and the voice length text. Each search or chip test folds notes into a StanListy
 * with stanListy. It then maps the row indices returned by pasujace back to note numbers through
 * numery, so expectations read as numbers.
 */
#include "app/viewer/notatki/lista_notatek.h"

#include "pomoc.h"

#include <gtest/gtest.h>

namespace {

// The indices are used unchecked, so every index pasujace returns must lie within pokazane.
QList<int64_t> numery(const QList<Note>& pokazane, const QList<int>& idx)
{
    QList<int64_t> nr;
    for (int i : idx)
        nr << pokazane[i].nr;
    return nr;
}

TEST(ListaNotatek, SearchByHashNumberPageAndText)
{
    QList<Note> notatki;
    for (int nr = 1; nr <= 12; ++nr)
        notatki << notatka(nr, 2 + nr % 3, QStringLiteral("Usterka"));
    notatki[2].page = 1;                                 // note 3 on page 1
    notatki[4].text = QStringLiteral("Gniazdo 1F");      // note 5: text contains 1
    notatki[6].text = QStringLiteral("OPRAWA");          // note 7: case folded below
    const StanListy s = stanListy(notatki, {});
    struct P {
        const char* szukaj;
        QList<int64_t> oczekiwane;
    };
    // "1" matches in three ways: by number (1, 10, 11, 12), by page (note 3, moved to page 1) and
    // by text (note 5). A leading "#", even with spaces around it, matches numbers only, so notes
    // 3 and 5 drop out. An empty or blank query keeps every note.
    const P przypadki[] = {
        {"1", {1, 3, 5, 10, 11, 12}},
        {"  #1 ", {1, 10, 11, 12}},
        {"#12", {12}},
        {"12", {12}},
        {"4", {2, 4, 5, 8, 11}},          // "#4", and page 4 holds 2, 5, 8 and 11 (2 + nr % 3)
        {"oprawa", {7}},
        {"OPRAWA", {7}},
        {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"   ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"nic", {}},
    };
    // The query is printed on failure to tell the cases apart.
    for (const auto& p : przypadki)
        EXPECT_EQ(numery(s.pokazane, pasujace(s.pokazane, FiltrTresci::wszystkie, QString::fromUtf8(p.szukaj))),
                  p.oczekiwane)
            << p.szukaj;
}

TEST(ListaNotatek, ChipsCountPhotoAndVoiceButNotVideo)
{
    const QList<Note> notatki{
        notatka(1, 1, QStringLiteral("tekst")),
        notatka(2, 1, {}, QStringLiteral("a.jpg")),
        notatka(3, 1, {}, std::nullopt, QStringLiteral("a.wav")),
        notatka(4, 1, {}, std::nullopt, std::nullopt, QStringLiteral("a.mp4")),
        notatka(5, 1, {}, QStringLiteral("b.jpg"), QStringLiteral("b.wav"), QStringLiteral("b.mp4")),
    };
    const StanListy s = stanListy(notatki, {});
    EXPECT_EQ(numery(s.pokazane, pasujace(s.pokazane, FiltrTresci::zdjecie, {})), (QList<int64_t>{2, 5}));
    EXPECT_EQ(numery(s.pokazane, pasujace(s.pokazane, FiltrTresci::nagranie, {})), (QList<int64_t>{3, 5}));
    // Notes 1 and 4 count as without files: a video alone does not lift a note out of this chip.
    EXPECT_EQ(numery(s.pokazane, pasujace(s.pokazane, FiltrTresci::bezPlikow, {})), (QList<int64_t>{1, 4}));
    // The chip and the query combine: of the photo notes 2 and 5, only 5 also matches "5".
    EXPECT_EQ(numery(s.pokazane, pasujace(s.pokazane, FiltrTresci::zdjecie, QStringLiteral("5"))), (QList<int64_t>{5}));
}

TEST(ListaNotatek, HiddenTypesLeaveThemOutAndShowInTheTitleSortedByNumber)
{
    QList<Note> notatki;
    // Notes are added from 10 down to 1, so index i holds nr 10 - i and the expected ascending
    // order proves sorting by number.
    for (int nr = 10; nr >= 1; --nr)
        notatki << notatka(nr, 1, QStringLiteral("opis"));
    notatki[0].text = QStringLiteral("#OOG_001=300lx");                     // nr 10
    notatki[3].text = QStringLiteral("#OOG_002=280lx\n#ROZ_001=x");         // nr 7
    notatki[5].text = QStringLiteral("#OOG_003=100lx");                     // nr 5
    notatki[8].text = QStringLiteral("#ROZ_002=x\n#OOG_004=1lx");           // nr 2: OOG second, stays
    // Only the first code entry decides: notes 10, 7 and 5 start with OOG and are hidden, while
    // note 2 starts with ROZ and stays.
    StanListy s = stanListy(notatki, {QStringLiteral("OOG")});
    EXPECT_EQ(s.wszystkich, 10);
    EXPECT_EQ(s.ukrytych, 3);
    // The title reads shown out of all, here 10 - 3 = 7 of 10.
    EXPECT_EQ(tytulListy(s), QStringLiteral("Notatki (7 z 10)"));
    QList<int64_t> nr;
    for (const Note& n : s.pokazane)
        nr << n.nr;
    EXPECT_EQ(nr, (QList<int64_t>{1, 2, 3, 4, 6, 8, 9}));
    // With nothing hidden, only the total appears.
    EXPECT_EQ(tytulListy(stanListy(notatki, {})), QStringLiteral("Notatki (10)"));
}

TEST(ListaNotatek, ThumbnailSizeLabels)
{
    // Sizes that are not in the set, such as 121 or 0, fall back to the largest label, 180 pt.
    const std::pair<double, const char*> przypadki[] = {
        {30, "mikro (30 pt)"}, {60, "mini (60 pt)"}, {90, "mała (90 pt)"}, {120, "średnia (120 pt)"},
        {180, "duża (180 pt)"}, {121, "duża (180 pt)"}, {0, "duża (180 pt)"},
    };
    for (const auto& [pt, t] : przypadki)
        EXPECT_EQ(etykietaRozmiaruMiniatury(pt), QString::fromUtf8(t)) << pt;
    ASSERT_EQ(rozmiaryMiniatur().size(), 5);
    EXPECT_EQ(rozmiaryMiniatur()[4].pt, 180);
}

TEST(ListaNotatek, RemoveThumbnailsMessage)
{
    EXPECT_EQ(komunikatUsunieciaMiniatur(0, std::nullopt, std::nullopt),
              QStringLiteral("Miniatury zdjęć wyłączone · plan na dysku bez zmian"));
    // With no before size there is no transfer part. Any positive photo count adds the count and
    // the hint about zalaczniki/.
    EXPECT_EQ(komunikatUsunieciaMiniatur(3, std::nullopt, 1000),
              QStringLiteral("Miniatury zdjęć wyłączone (3 zdj.) · plan na dysku bez zmian · zdjęcia zostały w zalaczniki/"));
    // 3 * 1048576 bytes reads 3.00 MB, and the saving 2 MB is shown as -2048 kB.
    EXPECT_EQ(komunikatUsunieciaMiniatur(2, 3 * 1048576, 1048576),
              QStringLiteral("Miniatury zdjęć wyłączone (2 zdj.): wysyłka 3.00 MB → 1.00 MB (-2048 kB) · plan na dysku "
                             "bez zmian · zdjęcia zostały w zalaczniki/"));
    // 5000 bytes rounds to 0.00 MB, and with no saving the kB part is left out.
    EXPECT_EQ(komunikatUsunieciaMiniatur(1, 5000, 5000),
              QStringLiteral("Miniatury zdjęć wyłączone (1 zdj.): wysyłka 0.00 MB → 0.00 MB · plan na dysku bez zmian · "
                             "zdjęcia zostały w zalaczniki/"));
}

TEST(ListaNotatek, VoiceLengthWithDecimalPoint)
{
    // The argument is milliseconds: 12345 gives 12.3 s, written with a decimal point.
    EXPECT_EQ(sekundyNagrania(12345), QStringLiteral("12.3 s"));
    EXPECT_EQ(sekundyNagrania(0), QStringLiteral("0.0 s"));
}

} // namespace
