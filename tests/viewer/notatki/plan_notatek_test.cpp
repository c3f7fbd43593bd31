/*
 * Tests of the note plan helpers: numbering of new notes, deleting notes with their attachment
 * files, undo and redo of a deletion, the message for a new note of a hidden type, and replacing
 * an edited note, followed by pin placement from a press and the highlight timer. The Plan fixture
 * makes an attachments folder under a temporary directory. It builds SzkicNotatki drafts whose
 * recorder reads from the fixture's shared Skrypt. FalszywyPlan counts commits in zatwierdzenia
 * and collects messages in komunikaty, and the tests read both.
 */
#include "app/viewer/notatki/plan_notatek.h"
#include "app/viewer/notatki/podswietlenie.h"

#include "falszywe_nagrywanie.h"
#include "falszywy_plan.h"
#include "pomoc.h"
#include "../../support/qt_app.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Plan : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        // The folder has to exist before plik writes into it, because QFile::open does not create
        // missing directories.
        QDir().mkpath(folder());
    }
    QString folder() const { return dir.path() + QStringLiteral("/zalaczniki"); }
    // Writes an empty file, since the deletion tests need only the names. The ASSERT inside this
    // void helper ends only the helper, not the test.
    void plik(const QString& nazwa) const
    {
        QFile f(folder() + u'/' + nazwa);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::unique_ptr<SzkicNotatki> szkic(const QString& tekst)
    {
        SzkicNotatki::Uslugi u;
        u.nagrywarka = [this] { return std::make_unique<FalszyweZrodlo>(&skrypt); };
        // Adding the pre-incremented otwarcia to the base id gives each draft in one test its own
        // id. notatkaUsun looks notes up by id, so the ids must differ.
        auto s = std::make_unique<SzkicNotatki>(folder(), 1710000000000 + ++otwarcia, QString(), u);
        s->tekst = tekst;
        return s;
    }
    QTemporaryDir dir;
    Skrypt skrypt;
    int otwarcia = 0;
};

// Five adds set licznik to 5. Deleting the third note and adding another gives nr 6, not the freed
// 3. The list holds 5 - 1 + 1 = 5 notes. zatwierdzenia is 7: five adds, one successful delete and
// one add, while the repeated delete that fails adds nothing.
TEST_F(Plan, NumbersAreNeverReusedAfterDeleting)
{
    FalszywyPlan plan(folder());
    for (int i = 1; i <= 5; ++i)
        dodajNowaNotatke(plan, *szkic(QStringLiteral("n%1").arg(i)), Marker{1, double(i), 1});
    EXPECT_EQ(plan.licznik, 5);
    const int64_t id3 = plan.notatki()[2].id;
    ASSERT_TRUE(notatkaUsun(plan, id3));
    // The id is already gone, so the second delete reports false.
    EXPECT_FALSE(notatkaUsun(plan, id3));
    const Note n = dodajNowaNotatke(plan, *szkic(QStringLiteral("nowa")), Marker{2, 5, 6});
    EXPECT_EQ(n.nr, 6);
    EXPECT_EQ(plan.notatki().last().nr, 6);
    EXPECT_EQ(plan.notatki().size(), 5);
    EXPECT_EQ(plan.zatwierdzenia, 7);
}

// The first note refers to a.jpg, a.wav and a.mp4, and all three go. inny.jpg belongs to no note
// and is the only file left.
TEST_F(Plan, DeletingRemovesTheFilesEvenWhenOneCannotGo)
{
    plik(QStringLiteral("a.jpg"));
    plik(QStringLiteral("a.wav"));
    plik(QStringLiteral("a.mp4"));
    plik(QStringLiteral("inny.jpg"));
    FalszywyPlan plan(folder());
    plan.notatki() << notatka(1, 1, {}, QStringLiteral("a.jpg"), QStringLiteral("a.wav"), QStringLiteral("a.mp4"))
                   << notatka(2, 1, {}, QStringLiteral("../../poza.jpg"));
    ASSERT_TRUE(notatkaUsun(plan, plan.notatki()[0].id));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("inny.jpg")});
    // A name that points outside the folder removes nothing, but the note goes.
    ASSERT_TRUE(notatkaUsun(plan, plan.notatki()[0].id));
    EXPECT_TRUE(plan.notatki().isEmpty());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("inny.jpg")});
}

TEST_F(Plan, UndoingADeletionBringsTheNoteAndItsFilesBack)
{
    // Each file gets distinct content so that the undo can be checked by bytes as well as by name.
    for (const char* n : {"a.jpg", "a.wav"}) {
        QFile f(folder() + u'/' + QString::fromLatin1(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("treść ") + n);
    }
    FalszywyPlan plan(folder());
    plan.notatki() << notatka(1, 1, {}, QStringLiteral("a.jpg"), QStringLiteral("a.wav")) << notatka(2);
    // A copy is taken before deleting, so the restored note can be compared field by field.
    const Note usuwana = plan.notatki()[0];
    ASSERT_TRUE(notatkaUsun(plan, usuwana.id));
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());

    // The undo puts the note back at its old index 0, ahead of note 2, and rewrites its files.
    plan.cofnijOstatnia();
    ASSERT_EQ(plan.notatki().size(), 2);
    EXPECT_EQ(plan.notatki()[0], usuwana);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), (QStringList{"a.jpg", "a.wav"}));
    QFile f(folder() + QStringLiteral("/a.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("treść a.wav"));
    f.close();

    // Redone, the files leave again.
    plan.ponowOstatnia();
    EXPECT_EQ(plan.notatki().size(), 1);
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

TEST_F(Plan, ANewNoteOfAHiddenTypeSaysSo)
{
    FalszywyPlan plan(folder());
    plan.ukryte = {QStringLiteral("OOG")};
    // Only this draft's text carries the hidden OOG type. The second note is ordinary, so
    // komunikaty holds exactly one message, and it names note 1.
    dodajNowaNotatke(plan, *szkic(QStringLiteral("#OOG_001=300lx")), Marker{1, 1, 1});
    dodajNowaNotatke(plan, *szkic(QStringLiteral("zwykła")), Marker{1, 1, 1});
    EXPECT_EQ(plan.komunikaty,
              QStringList{QStringLiteral("Notatka 1 ma typ odznaczony w filtrze — jest schowana do czasu włączenia typu")});
}

// zastapNotatke finds the note by id. The unknown id 42 returns false and commits nothing, so
// zatwierdzenia stays at 1 from the first replace.
TEST_F(Plan, ReplacingAnEditedNote)
{
    FalszywyPlan plan(folder());
    plan.notatki() << notatka(1) << notatka(2);
    Note z = plan.notatki()[1];
    z.text = QStringLiteral("nowy");
    EXPECT_TRUE(zastapNotatke(plan, z));
    EXPECT_EQ(plan.notatki()[1].text, QStringLiteral("nowy"));
    z.id = 42;
    EXPECT_FALSE(zastapNotatke(plan, z));
    EXPECT_EQ(plan.zatwierdzenia, 1);
}

} // namespace

namespace {

TEST(PinZPozycji, WhenAPressPlacesAPin)
{
    const TrafienieNaStronie naTekscie{2, 100, 200, true};
    const TrafienieNaStronie obok{2, 100, 200, false};
    struct P {
        bool notatki, zaznaczanie;
        std::optional<TrafienieNaStronie> hit;
        bool pin;
    };
    // A pin comes only when notes mode is on and the press hit a page, and then only if text
    // selection is off or the press missed text. The Marker takes its page, x and y from the hit.
    const P przypadki[] = {
        {false, false, obok, false},        // notes mode off: the view keeps the gesture
        {true, false, std::nullopt, false}, // no page hit
        {true, true, naTekscie, false},     // selecting text: a press on text selects
        {true, true, obok, true},
        {true, false, naTekscie, true},     // selection off: a pin even on PDF text
    };
    for (const auto& p : przypadki) {
        const auto m = pinZPozycji(p.notatki, p.zaznaczanie, p.hit);
        EXPECT_EQ(m.has_value(), p.pin);
        if (m) {
            EXPECT_EQ(*m, (Marker{2, 100, 200}));
        }
    }
}

TEST(Podswietlenie, OneNumberAtATimeAndItEnds)
{
    ensureQtApp();
    // The default highlight lasts 1600 ms. The test builds one with 40 ms so that czekajNa
    // finishes quickly.
    EXPECT_EQ(Podswietlenie().czasMs(), 1600);
    Podswietlenie p(40);
    int zmiany = 0;
    QObject::connect(&p, &Podswietlenie::zmiana, [&] { ++zmiany; });
    p.podswietl(3);
    p.podswietl(7);
    EXPECT_EQ(p.numer(), 7);
    ASSERT_TRUE(czekajNa([&] { return !p.numer(); }));
    // Highlighting 7 while 3 is still lit replaces the number. The signal fires for each highlight
    // and once for the end, which makes 3, and numer() ends empty.
    EXPECT_EQ(zmiany, 3);    // two highlights, one end: the first one's timer was replaced
}

} // namespace
