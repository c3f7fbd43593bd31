// Measuring on the plan screen end to end: the sample plan open, the program's real meter driver
// reading the simulated meter on a pseudo-terminal, the measurement bar, a tap in a room, the
// note with its code entry in the plan JSON on disk and the reading in the workbook's OOG sheet.
#include "app/measure/pasek_pomiarow_page.h"
#include "app/measure/punkt_pomiaru_dialog.h"
#include "app/plan/plan_pliki.h"
#include "app/rooms/pomieszczenia.h"
#include "app/viewer/pomiary_ekran.h"
#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"
#include "runner/miernik/miernik.h"
#include "runner/okno_natywne.h"
#include "runner/rejestracja_miernika.h"
#include "runner/task_queue.h"
#include "tests/reports/xlsx_czytnik.h"
#include "tests/support/miernik_testowy.h"
#include "tests/support/qt_app.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <thread>

namespace {

class Blokada : public BlokadaPlanu {
public:
    std::optional<QString> innyPosiadacz() override { return std::nullopt; }
    void zwolnij() override {}
};

using miernik_test::czekajNa;

void kopiujFolder(const QString& z, const QString& dokad)
{
    QDirIterator it(z, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString plik = it.next();
        const QString cel = dokad + QLatin1Char('/') + QDir(z).relativeFilePath(plik);
        QDir().mkpath(QFileInfo(cel).absolutePath());
        QFile::copy(plik, cel);
    }
}

QJsonArray notatkiNaDysku(const QString& pdf)
{
    QFile f(notesJson(pdf));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("notatki")).toArray();
}

TEST(PomiaryEkranu, ATapInARoomPutsTheReadingIntoTheNoteAndTheProtocolSheet)
{
    ensureQtApp();
    QCoreApplication::setOrganizationName(QStringLiteral("KelvaroTest"));
    QCoreApplication::setApplicationName(QStringLiteral("pomiary_ekran_test"));
    QSettings().clear();
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.filePath(QStringLiteral("lokalne")).toUtf8());
    kopiujFolder(QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec"), dir.path());
    const QString pdf = dir.filePath(QStringLiteral("Rzut parteru.pdf"));

    miernik_test::SymulatorWTle sym({342, 2, false, sonel_symulator::Tryb::Normalny, 0});
    ASSERT_TRUE(sym.otwarty);

    engine::BinaryMessenger messenger;
    miernik_test::OknoKolejki okno;
    runner::registerMeter(engine::Endpoint(&messenger, engine::Side::Platform), okno.budzenie());
    {
        auto p = std::make_unique<ViewerPage>(pdf, std::make_unique<Blokada>());
        p->resize(1366, 768);
        p->show();
        ASSERT_TRUE(czekajNa([&] { return p->stan().plan() && p->widok().gotowy(); }));
        PomiaryEkranu& pomiary = p->pomiary();
        // Without the program's channels only the USB-off button shows.
        EXPECT_TRUE(pomiary.pasek()->usbOff()->isVisible());
        EXPECT_FALSE(pomiary.pasek()->rzad()->isVisible());

        pomiary.ustawKanaly(engine::Endpoint(&messenger, engine::Side::App));
        ASSERT_TRUE(czekajNa([&] { return pomiary.pasek()->rzad()->isVisible(); }));
        EXPECT_FALSE(pomiary.pasek()->usbOff()->isVisible());

        pomiary.wybierzInstalacje(QStringLiteral("OOG"));
        const int numer = pomiary.pomiarNumerTeraz();
        QTest::mouseClick(pomiary.pasek()->chipPomiaru(), Qt::LeftButton);
        EXPECT_TRUE(p->stan().tryby.trybPomiaru);
        ASSERT_TRUE(czekajNa([&] { return pomiary.pasek()->status()->text() == QStringLiteral("342lx"); }));

        // The grid on: the tap near the room's centre lands on a grid point of that room.
        ASSERT_TRUE(pomiary.siatkaPrzelacz(true));
        OtwartyPlan* plan = p->stan().plan();
        const Pomieszczenie pokoj = plan->dane.pomieszczenia.first();
        const SiatkaSwiatla* siatka = pomiary.siatki().siatkaDla(pokoj, plan->dane.skalaPtNaMetr);
        ASSERT_TRUE(siatka);
        const PunktPdf cel = siatka->punkty[siatka->punkty.size() / 2];
        const QRectF strona = p->widok().prostokatyStron().at(pokoj.page - 1);
        const QPointF naEkranie = p->widok().ukladStrony(pokoj.page).naEkran(QPointF(cel.x + 2, cel.y - 2));
        emit p->widok().stukniecie(strona.topLeft() + naEkranie);
        ASSERT_TRUE(czekajNa([&] { return pomiary.dialogPunktu() != nullptr; }));
        auto* dialog = qobject_cast<PunktPomiaruDialog*>(pomiary.dialogPunktu());
        ASSERT_TRUE(dialog);
        const QString wpis = QStringLiteral("#OOG_%1=342lx").arg(numer, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(dialog->tekst(), wpis);
        QTest::mouseClick(dialog->dodaj(), Qt::LeftButton);

        // The plan JSON on disk holds the note, exactly on the grid point.
        ASSERT_TRUE(czekajNa([&] {
            for (const auto& n : notatkiNaDysku(pdf))
                if (n.toObject().value(QStringLiteral("text")).toString() == wpis)
                    return true;
            return false;
        }));
        for (const auto& v : notatkiNaDysku(pdf)) {
            const QJsonObject n = v.toObject();
            if (n.value(QStringLiteral("text")).toString() != wpis)
                continue;
            EXPECT_DOUBLE_EQ(n.value(QStringLiteral("x")).toDouble(), cel.x);
            EXPECT_DOUBLE_EQ(n.value(QStringLiteral("y")).toDouble(), cel.y);
            EXPECT_EQ(n.value(QStringLiteral("page")).toInt(), pokoj.page);
        }
        EXPECT_EQ(pomiary.pasek()->poleNumeru()->text(), QStringLiteral("%1").arg(numer + 1, 3, 10, QLatin1Char('0')));

        // The workbook's OOG sheet carries the reading in the room's block.
        ASSERT_TRUE(czekajNa([&] {
            const auto xlsx = czytajPlikXlsx(notesXlsx(pdf));
            if (!xlsx || !xlsx->count(QStringLiteral("OOG")))
                return false;
            for (const auto& [ref, k] : xlsx->at(QStringLiteral("OOG")).komorki)
                if (k.wartosc == QStringLiteral("342"))
                    return true;
            return false;
        }));
        QTest::mouseClick(pomiary.pasek()->chipPomiaru(), Qt::LeftButton);
        EXPECT_FALSE(p->stan().tryby.trybPomiaru);
    }
    ASSERT_TRUE(czekajNa([&] { return !runner::registeredMeter()->maWatek(); }));
    runner::unregisterMeter();
    ::unsetenv("KELVARO_MIERNIK_PORT");
}

} // namespace
