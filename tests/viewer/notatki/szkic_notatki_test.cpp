/*
 * Tests of SzkicNotatki, the draft of a new note, and of EdycjaNotatki, the edit of an existing
 * note. They cover how recordings, photos and videos are copied into the attachments folder and
 * named from the injected wall time, how cancelling removes every file the dialog made, and how
 * the finished Note is built. The Szkic fixture injects every outside service: the recorder driven
 * by Skrypt, a millisecond clock, the wall time, a message list and a geotagger. Tests steer these
 * by changing zegarMs or the Skrypt fields and then read komunikaty and tagowane.
 */
#include "app/viewer/notatki/szkic_notatki.h"
#include "app/viewer/notatki/zalaczniki.h"

#include "falszywe_nagrywanie.h"
#include "pomoc.h"
#include "../../support/qt_app.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Szkic : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        folder = dir.path() + QStringLiteral("/zalaczniki");
        SzkicNotatki::Uslugi u;
        u.nagrywarka = [this] { return std::make_unique<FalszyweZrodlo>(&skrypt); };
        // The recording lengths checked below come from this clock, which the tests set by hand.
        u.zegarMs = [this] { return zegarMs; };
        // This fixed time gives the file stem 20240305_141502, that is 2024-03-05 at 14:15:02, so
        // every expected name starts with it.
        u.teraz = [this] { return czas; };
        u.komunikat = [this](const QString& t) { komunikaty << t; };
        // The path is recorded, and the callback is answered at once with an unsupported status.
        // The photo therefore gets a geo result that has no position.
        u.taguj = [this](const QString& sciezka, std::function<void(GeoFix)> gotowe) {
            tagowane << sciezka;
            GeoFix f;
            f.status = GeoStatus::unsupported;
            gotowe(f);
        };
        szkic = std::make_unique<SzkicNotatki>(folder, 1710000000000, QStringLiteral("„cytat”"), u);
    }
    // Sources are written to a separate wybor directory so that they never count among the
    // folder's files.
    QString zrodlo(const QString& nazwa, const QByteArray& tresc) const
    {
        const QString p = dir.path() + QStringLiteral("/wybor/") + nazwa;
        QDir().mkpath(dir.path() + QStringLiteral("/wybor"));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tresc);
        return p;
    }
    QString zdjecie() const { return zrodlo(QStringLiteral("IMG.JPG"), jpeg(dwukolorowy(30, 20))); }
    QStringList pliki() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    // Returns the result only if the callback ran before zamknij returned; otherwise it returns
    // nullopt. The lambda captures wynik by reference, so it is meant for calls that finish
    // synchronously.
    std::optional<bool> zamknij(bool zapisz)
    {
        std::optional<bool> wynik;
        szkic->zamknij(zapisz, [&](bool z) { wynik = z; });
        return wynik;
    }

    QTemporaryDir dir;
    QString folder;
    Skrypt skrypt;
    qint64 zegarMs = 0;
    QDateTime czas{QDate(2024, 3, 5), QTime(14, 15, 2)};
    QStringList komunikaty;
    QStringList tagowane;
    std::unique_ptr<SzkicNotatki> szkic;
};

TEST_F(Szkic, SavingDuringARecordingKeepsItAndItsLength)
{
    szkic->startGlosu();
    ASSERT_TRUE(szkic->nagrywa());
    EXPECT_EQ(szkic->audio(), QStringLiteral("20240305_141502.wav"));
    zegarMs = 4321;
    // Saving while recording stops the recorder exactly once. The length is the clock's 4321 ms
    // when the recording stopped.
    EXPECT_EQ(zamknij(true), true);
    EXPECT_FALSE(szkic->nagrywa());
    EXPECT_EQ(skrypt.stopy, 1);
    EXPECT_EQ(szkic->audioMs(), 4321);
    EXPECT_TRUE(komunikaty.isEmpty());    // stopped by the closing, not by silence
    // Takes a marker and a number; the recording's name and length carry over into the note.
    const Note n = szkic->zbudujNotatke(Marker{2, 100.5, 200.25}, 4);
    EXPECT_EQ(n.audio, QStringLiteral("20240305_141502.wav"));
    EXPECT_EQ(n.audioMs, 4321);
    EXPECT_EQ(pliki(), QStringList{QStringLiteral("20240305_141502.wav")});
}

TEST_F(Szkic, CancelRemovesEveryFileMadeInTheDialog)
{
    ASSERT_TRUE(szkic->dodajZdjecie(zdjecie()));
    // The second photo takes the place of the first in the draft, but the first file stays on disk
    // until the dialog closes.
    ASSERT_TRUE(szkic->dodajZdjecie(zdjecie()));    // replaces the first; both were made here
    ASSERT_TRUE(szkic->dodajFilm(zrodlo(QStringLiteral("film.MP4"), "v")));
    // Refused while the first video is still being copied.
    EXPECT_FALSE(szkic->dodajFilm(zrodlo(QStringLiteral("drugi.mp4"), "w")));    // one at a time
    ASSERT_TRUE(czekajNa([&] { return !szkic->dodajeFilm(); }));
    szkic->startGlosu();
    zegarMs = 1500;
    szkic->stopGlosu(false);
    // Four files: two photos, one video and one recording.
    EXPECT_EQ(pliki().size(), 4);
    // Cancelling reports false and removes all four files, and the draft then holds no photo and
    // no audio.
    EXPECT_EQ(zamknij(false), false);
    EXPECT_TRUE(pliki().isEmpty());
    EXPECT_FALSE(szkic->photo());
    EXPECT_FALSE(szkic->audio());
}

TEST_F(Szkic, CancelWhileAVideoIsCopyingLeavesNoFile)
{
    // 8 << 20 = 8,388,608 bytes, a video large enough that zamknij is called while the copy is
    // still running.
    ASSERT_TRUE(szkic->dodajFilm(zrodlo(QStringLiteral("duzy.mp4"), QByteArray(8 << 20, 'v'))));
    std::optional<bool> wynik;
    szkic->zamknij(false, [&](bool z) { wynik = z; });
    // The answer to zamknij arrives later through the event loop, so this test keeps its own
    // result and waits for it.
    ASSERT_TRUE(czekajNa([&] { return wynik.has_value(); }));
    EXPECT_FALSE(*wynik);
    EXPECT_TRUE(pliki().isEmpty());
}

TEST_F(Szkic, NothingEnteredCreatesNoNote)
{
    szkic->tekst = QStringLiteral("   \n ");
    // Text that is only whitespace counts as nothing entered. " a " has content, so the second
    // close saves.
    EXPECT_EQ(zamknij(true), false);
    szkic->tekst = QStringLiteral(" a ");
    EXPECT_EQ(zamknij(true), true);
}

TEST_F(Szkic, SilenceStopsTheRecordingWithItsMessage)
{
    szkic->startGlosu();
    // Feeds a level of -60 every 250 ms of clock time and stops once skrypt.naPoziom is empty or
    // 3500 ms pass. The recording ends with a length of 3000 ms.
    for (zegarMs = 0; zegarMs <= 3500 && skrypt.naPoziom; zegarMs += 250)
        skrypt.naPoziom(-60);
    EXPECT_FALSE(szkic->nagrywa());
    EXPECT_EQ(komunikaty, QStringList{QStringLiteral("Cisza — nagranie zapisane")});
    EXPECT_EQ(szkic->audioMs(), 3000);
}

TEST_F(Szkic, NoMicrophoneGivesTheMessageAndNoFile)
{
    // With permission refused, the recording never starts, no audio name is set and no file is
    // left.
    skrypt.uprawnienie = false;
    szkic->startGlosu();
    EXPECT_FALSE(szkic->nagrywa());
    EXPECT_FALSE(szkic->startujeNagranie());
    EXPECT_FALSE(szkic->audio());
    EXPECT_EQ(komunikaty, QStringList{QStringLiteral("Nie udało się włączyć nagrywania — mikrofon zajęty lub niedostępny")});
    EXPECT_TRUE(pliki().isEmpty());
    // The dialog stays usable.
    szkic->tekst = QStringLiteral("bez nagrania");
    EXPECT_EQ(zamknij(true), true);
}

TEST_F(Szkic, ARecordingWhoseFileVanishedIsDropped)
{
    szkic->startGlosu();
    // The recording's file disappears while it is running, so stopping drops both the audio name
    // and its length.
    QFile::remove(skrypt.sciezka);
    szkic->stopGlosu(false);
    EXPECT_FALSE(szkic->audio());
    EXPECT_FALSE(szkic->audioMs());
}

TEST_F(Szkic, PhotoNamingTaggingAndRefusals)
{
    ASSERT_TRUE(szkic->dodajZdjecie(zdjecie()));
    EXPECT_EQ(szkic->photo(), QStringLiteral("20240305_141502.jpg"));
    EXPECT_EQ(szkic->photoTs(), czas.toMSecsSinceEpoch());
    ASSERT_EQ(tagowane.size(), 1);
    EXPECT_EQ(tagowane[0], folder + QStringLiteral("/20240305_141502.jpg"));
    ASSERT_TRUE(szkic->geo());
    EXPECT_FALSE(szkic->geo()->maPozycje());    // no GPS line without the service
    ASSERT_TRUE(szkic->dodajZdjecie(zdjecie()));
    // A second photo in the same second gets the suffix _2.
    EXPECT_EQ(szkic->photo(), QStringLiteral("20240305_141502_2.jpg"));

    // Content that is not an image is refused at once, with a message.
    EXPECT_FALSE(szkic->dodajZdjecie(zrodlo(QStringLiteral("nie_zdjecie.jpg"), "tekst, nie obraz")));
    EXPECT_EQ(komunikaty.last(), QStringLiteral("Nie udało się dodać zdjęcia: plik nie jest obrazem"));
    // A missing video source is still accepted at first. The failure is reported only after the
    // copy ends, and it leaves the photo and the two photo files untouched.
    ASSERT_TRUE(szkic->dodajFilm(dir.path() + QStringLiteral("/brak.mp4")));
    ASSERT_TRUE(czekajNa([&] { return !szkic->dodajeFilm(); }));
    EXPECT_EQ(komunikaty.last(), QStringLiteral("Nie udało się dodać filmu"));
    EXPECT_FALSE(szkic->wideo());
    EXPECT_EQ(szkic->photo(), QStringLiteral("20240305_141502_2.jpg"));
    EXPECT_EQ(pliki().size(), 2);
}

TEST_F(Szkic, NewNoteIdentity)
{
    szkic->tekst = QStringLiteral("  Brak oprawy \n");
    // A source named only "f" gives a video stored as 20240305_141502.mp4.
    ASSERT_TRUE(szkic->dodajFilm(zrodlo(QStringLiteral("f"), "v")));
    ASSERT_TRUE(czekajNa([&] { return !szkic->dodajeFilm(); }));
    const Note n = szkic->zbudujNotatke(Marker{3, 10, 20}, 5);
    // The id is the one passed to the constructor, and nr is the number passed in plus one, 5 + 1
    // = 6. The text is trimmed of surrounding whitespace.
    EXPECT_EQ(n.id, 1710000000000);
    EXPECT_EQ(n.nr, 6);
    EXPECT_EQ(n.page, 3);
    EXPECT_EQ(n.x, 10);
    EXPECT_EQ(n.y, 20);
    EXPECT_EQ(n.text, QStringLiteral("Brak oprawy"));
    EXPECT_EQ(n.ts, czas.toMSecsSinceEpoch());
    EXPECT_EQ(n.wideo, QStringLiteral("20240305_141502.mp4"));
    EXPECT_FALSE(n.photo);
    EXPECT_FALSE(n.photoTs);
    EXPECT_FALSE(n.audio);
    EXPECT_FALSE(n.audioMs);
    EXPECT_FALSE(n.icon);
    EXPECT_FALSE(n.rgb);
}

// Runs the edit tests on the same fixture.
class Edycja : public Szkic {};

TEST_F(Edycja, OnlyTheColourChangedIsSaved)
{
    Note n = notatka(3, 1, QStringLiteral("Gniazdo"));
    EdycjaNotatki e(folder, n);
    e.rgb = 0xD81B60;
    // zakoncz returns a note only when the edit is saved and something changed. An unchanged edit
    // and a cancelled one both return nothing.
    const auto wynik = e.zakoncz(true);
    ASSERT_TRUE(wynik);
    EXPECT_EQ(wynik->rgb, 0xD81B60);
    EXPECT_EQ(wynik->text, QStringLiteral("Gniazdo"));
    EdycjaNotatki bezZmian(folder, n);
    EXPECT_FALSE(bezZmian.zakoncz(true));
    EdycjaNotatki anuluj(folder, n);
    anuluj.icon = 2;
    EXPECT_FALSE(anuluj.zakoncz(false));
}

TEST_F(Edycja, ClearingTheTextLeavesTheNoteUnchanged)
{
    EdycjaNotatki e(folder, notatka(3, 1, QStringLiteral("Gniazdo"), QStringLiteral("a.jpg")));
    e.tekst = QStringLiteral("   ");
    e.rgb = 0x00897B;
    // Text that is only whitespace makes the save return nothing, even though the colour changed.
    EXPECT_FALSE(e.zakoncz(true));
    // A note that only ever had a photo can still get its colour.
    EdycjaNotatki samoZdjecie(folder, notatka(4, 1, QString(), QStringLiteral("a.jpg")));
    samoZdjecie.rgb = 0x00897B;
    ASSERT_TRUE(samoZdjecie.zakoncz(true));
}

TEST_F(Edycja, VideosAddedChangedAndDetached)
{
    // The old video is written straight into the folder, so the folder is created first.
    QDir().mkpath(folder);
    QFile stary(folder + QStringLiteral("/stary.mp4"));
    ASSERT_TRUE(stary.open(QIODevice::WriteOnly));
    stary.close();
    const Note n = notatka(5, 1, QStringLiteral("film"), std::nullopt, std::nullopt, QStringLiteral("stary.mp4"));

    // Added twice, then cancelled: both copies go, the old video stays.
    EdycjaNotatki a(folder, n, [this] { return czas; });
    a.dodajFilm(zrodlo(QStringLiteral("x.mov"), "1"));
    a.dodajFilm(zrodlo(QStringLiteral("y.mov"), "2"));
    EXPECT_FALSE(a.zakoncz(false));
    // Cancelling removes both copies and keeps the note's original video.
    EXPECT_EQ(pliki(), QStringList{QStringLiteral("stary.mp4")});

    // Changed twice and saved: the last one is kept, the first copy and the old video go.
    EdycjaNotatki b(folder, n, [this] { return czas; });
    b.dodajFilm(zrodlo(QStringLiteral("x.mov"), "1"));
    b.dodajFilm(zrodlo(QStringLiteral("y.mov"), "2"));
    const auto zmieniona = b.zakoncz(true);
    ASSERT_TRUE(zmieniona);
    // The first copy took the name without a suffix, so the second one gets _2. Its .mov extension
    // is kept.
    EXPECT_EQ(zmieniona->wideo, QStringLiteral("20240305_141502_2.mov"));
    // Only the saved copy remains: the earlier copy and stary.mp4 are both removed.
    EXPECT_EQ(pliki(), QStringList{QStringLiteral("20240305_141502_2.mov")});

    // Detached and saved: the video file is removed with the link.
    EdycjaNotatki c(folder, *zmieniona);
    c.odepnijFilm();
    const auto bez = c.zakoncz(true);
    ASSERT_TRUE(bez);
    EXPECT_FALSE(bez->wideo);
    EXPECT_TRUE(pliki().isEmpty());

    EdycjaNotatki d(folder, n);
    // Unlike the draft, whose video errors are reported later, the edit throws BladZalacznika at
    // once for a missing source.
    EXPECT_THROW(d.dodajFilm(dir.path() + QStringLiteral("/nie_ma.mp4")), BladZalacznika);
}

} // namespace
