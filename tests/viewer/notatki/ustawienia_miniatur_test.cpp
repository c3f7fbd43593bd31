/*
 * Tests of the photo thumbnail settings. They check reading and saving preferences with defaults,
 * switching thumbnails on and off, changing their size, and removing them with a measured change
 * in PDF size. The fixture wires one EkranMiniatur to a FalszywyPlan, the UstawieniaMiniatur ust,
 * an INI preferences file, a thumbnail cache and a rebuild counter. Each action returns its status
 * text and changes ust, the preferences, the plan's commit count and the rebuild count.
 */
#include "app/viewer/notatki/ustawienia_miniatur.h"

#include "falszywy_plan.h"
#include "pomoc.h"
#include "../../support/qt_app.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Miniatury : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        QDir().mkpath(folder());
        plan = std::make_unique<FalszywyPlan>(folder());
        prefs = std::make_unique<QSettings>(dir.path() + QStringLiteral("/prefs.ini"), QSettings::IniFormat);
        cache = std::make_unique<MiniaturyZdjec>(folder());
        e.plan = plan.get();
        e.ustawienia = &ust;
        e.preferencje = prefs.get();
        e.cache = cache.get();
        // Counts rebuild requests so that tests can check how many each action asks for.
        e.przebuduj = [this] { ++przebudowy; };
    }
    QString folder() const { return dir.path() + QStringLiteral("/zalaczniki"); }

    QTemporaryDir dir;
    std::unique_ptr<FalszywyPlan> plan;
    std::unique_ptr<QSettings> prefs;
    std::unique_ptr<MiniaturyZdjec> cache;
    UstawieniaMiniatur ust;
    EkranMiniatur e;
    int przebudowy = 0;
};

TEST_F(Miniatury, PreferencesWithDefaultsAndBadValues)
{
    UstawieniaMiniatur u = UstawieniaMiniatur::czytaj(*prefs);
    EXPECT_TRUE(u.wlaczone);
    EXPECT_EQ(u.rozmiarPt, 120);
    prefs->setValue(QStringLiteral("photo_thumb_pt"), QStringLiteral("dużo"));
    // A value that is not a number falls back to the default of 120 pt.
    EXPECT_EQ(UstawieniaMiniatur::czytaj(*prefs).rozmiarPt, 120);
    u.wlaczone = false;
    u.rozmiarPt = 60;
    u.zapisz(*prefs);
    prefs->sync();
    // Reopening the file after sync shows that the values were written to disk, not only held in
    // memory.
    QSettings znowu(dir.path() + QStringLiteral("/prefs.ini"), QSettings::IniFormat);
    const UstawieniaMiniatur w = UstawieniaMiniatur::czytaj(znowu);
    EXPECT_FALSE(w.wlaczone);
    EXPECT_EQ(w.rozmiarPt, 60);
    EXPECT_EQ(opisMiniaturPdf(w), QStringLiteral("wyłączone · w PDF opis \"[zdjęcie: nazwa]\" i ikona aparatu z linkiem do pliku"));
    u.wlaczone = true;
    EXPECT_EQ(opisMiniaturPdf(u), QStringLiteral("włączone · rozmiar mini (60 pt) · miniatura jest linkiem do dużego zdjęcia"));
}

TEST_F(Miniatury, SwitchingOnWithAMissingPhotoStillSwitchesOn)
{
    QFile f(folder() + QStringLiteral("/jest.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg(dwukolorowy(20, 10)));
    f.close();
    plan->notatki() << notatka(1, 1, {}, QStringLiteral("jest.jpg")) << notatka(2, 1, {}, QStringLiteral("usuniete.jpg"));
    ust.wlaczone = false;
    // Switching on succeeds even though one note's photo is missing. It commits once and asks for
    // one rebuild.
    EXPECT_EQ(togglePhotoInPdf(e), QStringLiteral("Miniatury zdjęć w PDF: WŁĄCZONE - miniatura przy pinie notatki"));
    EXPECT_TRUE(ust.wlaczone);
    EXPECT_TRUE(prefs->value(QStringLiteral("photo_in_pdf")).toBool());
    // Waits for the cache before checking, so only the photo that exists gets a thumbnail.
    cache->czekaj();
    EXPECT_TRUE(cache->ma(QStringLiteral("jest.jpg")));
    EXPECT_FALSE(cache->ma(QStringLiteral("usuniete.jpg")));
    EXPECT_EQ(plan->zatwierdzenia, 1);
    EXPECT_EQ(przebudowy, 1);
    EXPECT_EQ(togglePhotoInPdf(e), QStringLiteral("Miniatury zdjęć w PDF: wyłączone"));
    EXPECT_EQ(ustawRozmiarMiniatur(e, 180), QStringLiteral("Rozmiar zdjęcia w PDF: duża (180 pt)"));
    EXPECT_EQ(prefs->value(QStringLiteral("photo_thumb_pt")).toDouble(), 180);
    // Switching off and changing the size commit once each, which makes 3 commits in all.
    EXPECT_EQ(plan->zatwierdzenia, 3);
}

TEST_F(Miniatury, RemovingMeasuresWhenItCanAndLeavesSizesOutWhenItCannot)
{
    // With no photo notes, nothing is measured and the message gives no sizes.
    EXPECT_EQ(removePhotoThumbs(e), QStringLiteral("Miniatury zdjęć wyłączone · plan na dysku bez zmian"));
    EXPECT_FALSE(ust.wlaczone);
    plan->notatki() << notatka(1, 1, {}, QStringLiteral("a.jpg")) << notatka(2) << notatka(3, 1, {}, QStringLiteral("b.jpg"));
    ust.wlaczone = true;
    QList<bool> stanyPrzyPomiarze;
    e.zmierzPdf = [&] {
        stanyPrzyPomiarze << ust.wlaczone;
        // The first measurement happens while thumbnails are on and the second after they are off.
        // 2,097,152 minus 1,049,088 bytes is 1,048,064 bytes, about 1023.5 kB, and the message
        // shows it as -1024 kB.
        return qint64(stanyPrzyPomiarze.size() == 1 ? 2 * 1048576 : 1048576 + 512);
    };
    EXPECT_EQ(removePhotoThumbs(e), QStringLiteral("Miniatury zdjęć wyłączone (2 zdj.): wysyłka 2.00 MB → 1.00 MB (-1024 kB) · "
                                                   "plan na dysku bez zmian · zdjęcia zostały w zalaczniki/"));
    EXPECT_EQ(stanyPrzyPomiarze, (QList<bool>{true, false}));
    ust.wlaczone = true;
    // When measuring throws, the message leaves the sizes out but still reports the two photos.
    e.zmierzPdf = []() -> qint64 { throw std::runtime_error("brak czcionki"); };
    EXPECT_EQ(removePhotoThumbs(e), QStringLiteral("Miniatury zdjęć wyłączone (2 zdj.) · plan na dysku bez zmian · zdjęcia zostały w zalaczniki/"));
}

} // namespace
