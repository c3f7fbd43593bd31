// Closing the plan screen with the real plan lock on disk and the real cloud client of this
// platform: the order of the closing steps as a user's files show it.

#include "app/diag/dziennik.h"
#include "app/home/lock.h"
#include "app/plan/saf.h"
#include "app/plan/plan_json.h"
#include "app/reports/pisarz_skoroszytu.h"
#include "app/viewer/blokada_planu.h"
#include "app/viewer/viewer_page_state.h"
#include "pdf_testowy.h"
#include "pisarz_testowy.h"
#include "tests/support/qt_gui_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ZamkniecieEkranu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtGuiApp();
        QCoreApplication::setOrganizationName(QStringLiteral("KelvaroTest"));
        QCoreApplication::setApplicationName(QStringLiteral("zamkniecie_planu_test"));
        QSettings().clear();
        zapomnijTozsamosc();
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("plan.pdf"));
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdfStron(1));
        f.close();
        Dziennik::resetDlaTestow();
        Dziennik::ustawKandydatowDlaTestow({dir.filePath(QStringLiteral("logi"))});
        Dziennik::start(QStringLiteral("test"), QStringLiteral("linux"));
    }
    void TearDown() override
    {
        Dziennik::resetDlaTestow();
        Dziennik::ustawKandydatowDlaTestow({});
    }
    QString plikBlokady() const { return pdf + QStringLiteral(".lock"); }
    QString skoroszyt() const { return dir.filePath(QStringLiteral("zalaczniki/plan.xlsx")); }
    // The screen's state holding this device's lock of the plan, as the plan list hands it over.
    std::unique_ptr<ViewerPageState> otworz()
    {
        AcquireResult a = PlanLock::acquire(PlanLock::forFile(pdf));
        EXPECT_TRUE(a.lock);
        EXPECT_TRUE(QFile::exists(plikBlokady()));
        auto s = std::make_unique<ViewerPageState>(pdf, std::make_unique<BlokadaZPlanLock>(std::move(a.lock)));
        s->otworz();
        return s;
    }
    // Records the workbook writes while still doing them, with whether the lock was still held.
    // The real workbook writer, on its worker, and after it a note of whether the lock was still held.
    void sledzZapisy(ViewerPageState& s, QStringList& z)
    {
        s.sesja().dolaczPisarza(std::make_shared<PisarzSkoroszytu>());
        s.sesja().dolaczPisarza(pisarz([this, &z](const MigawkaPlanu&) {
            z << (QFile::exists(plikBlokady()) ? QStringLiteral("skoroszyt przy blokadzie")
                                               : QStringLiteral("skoroszyt bez blokady"));
        }));
    }

    QTemporaryDir dir;
    QString pdf;
};

TEST_F(ZamkniecieEkranu, WysylkaMiernikZapisIDopieroPotemBlokada)
{
    engine::BinaryMessenger messenger;
    auto saf = std::make_shared<SafKanal>(engine::Endpoint{&messenger, engine::Side::App});
    auto s = otworz();
    s->ustawChmure(saf, QStringLiteral("drzewo"), QStringLiteral("budowa/plan.pdf"));
    QStringList z;
    sledzZapisy(*s, z);
    s->odlaczMiernik = [&] {
        // The upload was started before the meter goes, without waiting for its 4 s.
        z << (s->wysylka()->trwa() ? QStringLiteral("miernik po starcie wysyłki") : QStringLiteral("miernik"));
    };
    QSignalSpy kom(s.get(), &ViewerPageState::komunikat);

    s->plan()->dane.strokes.push_back(Stroke{1, 1, {10, 10, 20, 20}, 0xFFFF0000, 2, {}});
    s->queueInkSave();
    ASSERT_TRUE(s->wysylka()->zaplanowana());
    QTest::qWait(500);
    bool gotowe = false;
    s->zamknij([&] {
        z << (QFile::exists(plikBlokady()) ? QStringLiteral("koniec przy blokadzie") : QStringLiteral("koniec"));
        gotowe = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gotowe; }, 10000));
    EXPECT_EQ(z, (QStringList{"miernik po starcie wysyłki", "skoroszyt przy blokadzie", "koniec"}));
    EXPECT_TRUE(QFile::exists(skoroszyt()));
    EXPECT_EQ(loadPlanStrokes(pdf).size(), 1);
    // The upload ran and failed as it does on this platform, and nobody was told.
    EXPECT_FALSE(Dziennik::ostatnie().filter(QStringLiteral("CHMURA json nieudana: ") + SafKanal::bladEksportu()).isEmpty());
    for (const auto& k : kom)
        EXPECT_FALSE(k[0].toString().contains(QStringLiteral("chmury"))) << k[0].toString().toStdString();
    // The save debounce was cancelled: no second write later.
    QTest::qWait(1400);
    EXPECT_EQ(z.filter(QStringLiteral("skoroszyt")).size(), 1);
}

TEST_F(ZamkniecieEkranu, ZapisZLancuchaKonczySiePrzedZwolnieniemBlokady)
{
    // A note's change goes through the chain only (the plan is not dirty); closing right after it
    // must not give the plan away while that write is still to come.
    auto s = otworz();
    QStringList z;
    sledzZapisy(*s, z);
    s->plan()->dane.notes.push_back(Note{1700000000000, 1, 1, 100, 200, QStringLiteral("gniazdo"), {},
                                         1700000000000, {}, {}, {}, {}, {}, {}, {}});
    s->plan()->dane.licznikNotatek = 1;
    QFuture<void> f = s->commit();
    bool gotowe = false;
    s->zamknij([&] { gotowe = true; });
    EXPECT_FALSE(gotowe);
    EXPECT_TRUE(QFile::exists(plikBlokady()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gotowe; }, 10000));
    EXPECT_TRUE(f.isFinished());
    EXPECT_EQ(z, QStringList{"skoroszyt przy blokadzie"});
    EXPECT_FALSE(QFile::exists(plikBlokady()));
    EXPECT_EQ(loadPlanNotes(pdf).size(), 1);
}

TEST_F(ZamkniecieEkranu, WyjscieZProgramuCzekaNaZapisIZwolnienieBlokady)
{
    // The program quits right after a stroke: its event loop will not come back, so the closing
    // runs in a loop of its own before the quit goes on.
    auto s = otworz();
    QStringList z;
    sledzZapisy(*s, z);
    s->plan()->dane.strokes.push_back(Stroke{1, 1, {10, 10, 20, 20}, 0xFFFF0000, 2, {}});
    s->queueInkSave();
    s->zamknijIPoczekaj();
    EXPECT_EQ(z, QStringList{"skoroszyt przy blokadzie"});
    EXPECT_TRUE(QFile::exists(skoroszyt()));
    EXPECT_FALSE(QFile::exists(plikBlokady()));
    // The screen's own closing later finds it done.
    bool gotowe = false;
    s->zamknij([&] { gotowe = true; });
    EXPECT_TRUE(gotowe);
}

TEST_F(ZamkniecieEkranu, PlanPrzejetyPrzezInneUrzadzenie)
{
    auto s = otworz();
    QStringList z;
    sledzZapisy(*s, z);
    // Another device forced the plan open meanwhile: its lock replaces ours.
    QFile f(plikBlokady());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(trescBlokady(QStringLiteral("0a0b0c0d"), QStringLiteral("Laptop-Ani"), teraz()).toUtf8());
    f.close();
    QSignalSpy kom(s.get(), &ViewerPageState::komunikat);
    s->plan()->dane.strokes.push_back(Stroke{1, 1, {10, 10}, 0xFFFF0000, 2, {}});
    s->queueInkSave();
    bool gotowe = false;
    s->zamknij([&] { gotowe = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gotowe; }, 10000));
    EXPECT_TRUE(z.isEmpty());
    ASSERT_FALSE(kom.isEmpty());
    EXPECT_EQ(kom.last()[0].toString(), QStringLiteral("Plan edytowany na innym urządzeniu (Laptop-Ani) - zapis przerwany"));
    // Our release leaves the other device's lock alone.
    ASSERT_TRUE(QFile::exists(plikBlokady()));
    EXPECT_EQ(PlanLock::holder(*PlanLock::forFile(pdf))->name, QStringLiteral("Laptop-Ani"));
}

} // namespace
