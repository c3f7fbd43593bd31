// The meter's screens: the code-entry row of the note editor, the measurement bar with its
// USB-off button, and the diagnostics dialog, against a platform side played by the test.
#include "app/measure/diagnostyka_miernika_dialog.h"
#include "app/measure/kod_wpis_page.h"
#include "app/measure/pasek_pomiarow_page.h"

#include "engine/channels.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using engine::Value;

// Handles queued Qt events in five passes, so channel answers and events sent through the event
// loop reach the widgets before the next check.
void obrot()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The program's meter channels as the test wants them: a meter visible or not, and events.
class Platforma {
public:
    // Both handlers are set on the platform side of one messenger, so any client later made from
    // aplikacja() on that messenger finds them.
    Platforma()
    {
        // Each method name is logged in wywolania. "porty" answers with one port while widac is
        // true and with an empty list otherwise, and any other method answers with widac itself,
        // so one flag shows or hides the meter for all queries.
        engine::MethodChannel(endpoint(), "kelvaro/sonel_info")
            .setMethodCallHandler([this](const engine::MethodCall& c, std::shared_ptr<engine::MethodResult> r) {
                wywolania << c.method;
                if (c.method == "porty")
                    r->success(widac ? Value(engine::ValueList{Value("COM4")}) : Value(engine::ValueList{}));
                else
                    r->success(widac);
            });
        // The listen handler only keeps the sink for pomiar(); the cancel handler is empty, so the
        // sink stays set.
        engine::EventChannel(endpoint(), "kelvaro/sonel")
            .setStreamHandler({[this](const Value&, std::shared_ptr<engine::EventSink> s) {
                                   sink = s;
                                   return engine::MethodResponse::success({});
                               },
                               {}});
    }
    engine::Endpoint endpoint() { return engine::Endpoint(&messenger, engine::Side::Platform); }
    engine::Endpoint aplikacja() { return engine::Endpoint(&messenger, engine::Side::App); }
    // Sends one reading with a fixed "4000 lx" range, then turns the loop. The sink must already
    // be set, so call this only after the client is listening; pomiar(342.0) makes the status
    // "342lx · co 1 s · 4000 lx".
    void pomiar(double lux, bool ol = false)
    {
        engine::ValueMap m{{Value("typ"), Value("pomiar")}, {Value("lux"), Value(lux)}, {Value("zakres"), Value("4000 lx")},
                           {Value("ol"), Value(ol)}};
        sink->success(Value(m));
        obrot();
    }

    engine::BinaryMessenger messenger;
    bool widac = true;
    QStringList wywolania;
    std::shared_ptr<engine::EventSink> sink;
};

TEST(KodWpis, PlusWritesTheEntryAndMovesTheNumberOn)
{
    ensureQtApp();
    Platforma platforma;
    KodStan kody;
    kody.liczniki = {{"ROZ", 7}};
    int zapisow = 0;
    QStringList wpisy;
    // The row gets the code state, a save callback that counts calls and the app endpoint. The
    // second callback records dopiszKod's text for an empty note, trimmed.
    KodWpis row({&kody, [&] { ++zapisow; }, platforma.aplikacja()},
                [&](const QString& k, int n, const std::optional<QString>& w) {
                    wpisy << dopiszKod(QString(), k, n, w).trimmed();
                });
    EXPECT_EQ(row.kod(), "ROZ");
    EXPECT_EQ(row.numer()->text(), "007");
    EXPECT_EQ(row.plus()->toolTip(), "Wstaw #kod_numer= do notatki");
    EXPECT_FALSE(row.lx()->isVisibleTo(&row));

    QTest::mouseClick(row.plus(), Qt::LeftButton);
    EXPECT_EQ(wpisy, QStringList{"#ROZ_007="});
    EXPECT_EQ(row.numer()->text(), "008");
    EXPECT_EQ(kody.nastepny("ROZ"), 8);
    EXPECT_EQ(kody.ostatni, "ROZ");
    EXPECT_GE(zapisow, 1);

    // A number typed by hand; Enter does what "+" does.
    row.numer()->setText("42");
    // A typed number replaces the counter: 42 gives "#ROZ_042=" and the field moves on to 043.
    QTest::keyClick(row.numer(), Qt::Key_Return);
    EXPECT_EQ(wpisy.last(), "#ROZ_042=");
    EXPECT_EQ(row.numer()->text(), "043");
}

TEST(KodWpis, LightTypesOfferTheMeterAndTheSunWritesItsReading)
{
    ensureQtApp();
    Platforma platforma;
    KodStan kody;
    QStringList wpisy;
    KodWpis row({&kody, {}, platforma.aplikacja()},
                [&](const QString& k, int n, const std::optional<QString>& w) {
                    wpisy << dopiszKod(QString(), k, n, w).trimmed();
                });
    row.show();
    // setCurrentText does not emit textActivated, which Qt sends only for a user's choice, so the
    // test emits it itself. The lower-case "oog" becomes the code "OOG".
    row.typ()->setCurrentText("oog");
    emit row.typ()->textActivated("oog");
    obrot();
    EXPECT_EQ(row.kod(), "OOG");
    EXPECT_EQ(kody.ostatni, "OOG");
    ASSERT_TRUE(row.miernik());
    EXPECT_TRUE(row.lx()->isVisible());
    EXPECT_TRUE(row.lxp()->isVisible());   // the meter is plugged in
    EXPECT_FALSE(row.slonce()->isEnabled());

    // LXP sends "start"; until the first reading arrives the status is a dash and the sun button
    // stays off.
    QTest::mouseClick(row.lxp(), Qt::LeftButton);
    obrot();
    EXPECT_TRUE(platforma.wywolania.contains("start"));
    EXPECT_EQ(row.statusLinia()->text(), "—");
    EXPECT_FALSE(row.slonce()->isEnabled());
    platforma.pomiar(342.0);
    EXPECT_EQ(row.statusLinia()->text(), "342lx · co 1 s · 4000 lx");
    EXPECT_TRUE(row.slonce()->isEnabled());
    EXPECT_EQ(row.slonce()->toolTip(), "Wstaw wpis z pomiarem miernika (#kod_nr=342lx)");
    // A fresh KodStan starts at 1, so the sun writes entry 001 with the reading as its value and
    // the field moves on to 002.
    QTest::mouseClick(row.slonce(), Qt::LeftButton);
    EXPECT_EQ(wpisy, QStringList{"#OOG_001=342lx"});
    EXPECT_EQ(row.numer()->text(), "002");

    // An overload has no value to write.
    platforma.pomiar(500000.0, true);
    EXPECT_FALSE(row.slonce()->isEnabled());

    // The device sensor has no native side here: LX shows the platform's reason, and no value.
    QTest::mouseClick(row.lx(), Qt::LeftButton);
    obrot();
    EXPECT_FALSE(row.lxp()->isChecked());
    EXPECT_TRUE(platforma.wywolania.contains("stop"));
    EXPECT_FALSE(row.statusLinia()->text().isEmpty());
    EXPECT_TRUE(row.kalibracja()->isVisible());
    EXPECT_FALSE(row.slonce()->isEnabled());

    // Another type: the meter stops and both chips go.
    emit row.typ()->textActivated("IZO");
    obrot();
    EXPECT_FALSE(row.lx()->isVisible());
    EXPECT_FALSE(row.lx()->isChecked());
    EXPECT_FALSE(row.statusLinia()->isVisible());
}

TEST(PasekPomiarow, USBOffButtonStandsInForTheBarWhileNoMeterIsVisible)
{
    ensureQtApp();
    Platforma platforma;
    platforma.widac = false;
    SonelMiernik klient(platforma.aplikacja());
    // The client listens and asks once while widac is false, and the loop turn lets the answer
    // land before the bar reads it.
    klient.nasluch();
    klient.sprawdz();
    obrot();
    PasekPomiarow pasek;
    pasek.show();
    pasek.odswiez(false, "OOG", false, &klient);
    EXPECT_TRUE(pasek.usbOff()->isVisible());
    EXPECT_FALSE(pasek.rzad()->isVisible());
    EXPECT_EQ(pasek.usbOff()->toolTip(), "Miernik niepodłączony — diagnostyka");

    bool diagnostyka = false;
    QObject::connect(&pasek, &PasekPomiarow::diagnostyka, [&] { diagnostyka = true; });
    QTest::mouseClick(pasek.usbOff(), Qt::LeftButton);
    EXPECT_TRUE(diagnostyka);

    platforma.widac = true;
    klient.sprawdz();
    obrot();
    // The status stays "offline" even with the meter visible, because the client was never
    // started.
    pasek.odswiez(true, "", true, &klient);
    EXPECT_FALSE(pasek.usbOff()->isVisible());
    EXPECT_TRUE(pasek.rzad()->isVisible());
    EXPECT_EQ(pasek.przyciskKodu()->text(), "kod ▾");
    EXPECT_EQ(pasek.chipPomiaru()->toolTip(), "Pomiary: włączone");
    EXPECT_EQ(pasek.chipPomiaru()->accessibleName(), "tryb pomiarów włączony");
    EXPECT_EQ(pasek.chipAPlus()->toolTip(), "Punkt A+ (kolejny punkt od punktu A)");
    EXPECT_EQ(pasek.status()->text(), "offline");
    EXPECT_EQ(pasek.kolorKropki(), kKolorStatusuOffline);
    EXPECT_EQ(pasek.poleNumeru()->placeholderText(), "nr");
    EXPECT_EQ(pasek.poleNumeru()->maxLength(), 5);
}

TEST(DiagnostykaMiernika, LinesTellWhatIsMissing)
{
    // A true first flag gives the no-channel line, an empty port list gives the "brak" line, and a
    // non-empty message adds a fourth line. In the second call the ports are joined with ", " and
    // the empty message adds no line.
    EXPECT_EQ(linieDiagnostykiMiernika(true, {}, false, "Nie widzę miernika Sonel na USB"),
              (QStringList{"Kanał natywny: NIE — starsza instalacja bez kanału sonel",
                           "Porty CP210x: brak (sterownik CP210x albo inny kabel)", "Podłączony: nie",
                           "Komunikat: Nie widzę miernika Sonel na USB"}));
    EXPECT_EQ(linieDiagnostykiMiernika(false, {"COM4", "COM7"}, true, {}),
              (QStringList{"Kanał natywny: tak", "Porty CP210x: COM4, COM7", "Podłączony: tak"}));
}

TEST(DiagnostykaMiernika, DialogAsksForThePortsFirst)
{
    ensureQtApp();
    engine::BinaryMessenger bezKanalu;   // an older program: nothing answers
    SonelMiernik klient(engine::Endpoint(&bezKanalu, engine::Side::App));
    QWidget ekran;
    ekran.show();
    // The dialog is made a child of ekran, which lets findChild reach it; with no handler, both
    // the channel line and the port line report what is absent.
    pokazDiagnostykeMiernika(&ekran, klient);
    obrot();
    auto* d = ekran.findChild<DiagnostykaMiernikaDialog*>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Diagnostyka miernika");
    EXPECT_EQ(d->linie().value(0), "Kanał natywny: NIE — starsza instalacja bez kanału sonel");
    EXPECT_EQ(d->linie().value(1), "Porty CP210x: brak (sterownik CP210x albo inny kabel)");
    auto* zamknij = d->findChild<QPushButton*>("zamknij");
    ASSERT_TRUE(zamknij);
    EXPECT_EQ(zamknij->text(), "Zamknij");
    QTest::mouseClick(zamknij, Qt::LeftButton);
    obrot();
    // Deferred deletions are sent by hand because processEvents may leave them pending; only then
    // is the closed dialog gone from ekran's children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ekran.findChild<DiagnostykaMiernikaDialog*>());
}

} // namespace
