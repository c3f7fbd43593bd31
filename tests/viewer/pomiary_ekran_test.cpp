// Measuring on the real plan screen: the program's own meter driver reads the simulated meter on
// a pseudo-terminal, the measurement bar shows the reading, a click on the plan lands a numbered
// point in the plan JSON on disk and in the workbook, undo takes it back; the meter unplugged and
// plugged in again; the light grid switched on and off.
#include "app/diag/komunikaty.h"
#include "app/measure/pasek_pomiarow_page.h"
#include "app/measure/kod_wpis_page.h"
#include "app/measure/punkt_pomiaru_dialog.h"
#include "app/measure/typy_instalacji_dialog.h"
#include "app/viewer/notatki/notatka_dialog.h"
#include "app/viewer/notatki/notatki_ekran.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/plan/plan_pliki.h"
#include "app/reports/pisarz_skoroszytu.h"
#include "app/viewer/pomiary_ekran.h"
#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"
#include "runner/miernik/miernik.h"
#include "runner/rejestracja_miernika.h"
#include "tests/reports/xlsx_czytnik.h"
#include "tests/support/miernik_testowy.h"
#include "tests/support/qt_app.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using miernik_test::czekajNa;
using Symulator = miernik_test::SymulatorWTle;
using sonel_symulator::Tryb;

class Blokada : public BlokadaPlanu {
public:
    std::optional<QString> innyPosiadacz() override { return std::nullopt; }
    void zwolnij() override {}
};

QJsonArray notatkiNaDysku(const QString& pdf)
{
    QFile f(notesJson(pdf));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("notatki")).toArray();
}

std::optional<QJsonObject> notatkaNaDysku(const QString& pdf, const QString& tekst)
{
    for (const auto& v : notatkiNaDysku(pdf))
        if (v.toObject().value(QStringLiteral("text")).toString() == tekst)
            return v.toObject();
    return std::nullopt;
}

bool arkuszMaWartosc(const QString& pdf, const QString& arkusz, const QString& wartosc)
{
    const auto xlsx = czytajPlikXlsx(notesXlsx(pdf));
    if (!xlsx || !xlsx->count(arkusz))
        return false;
    for (const auto& [ref, k] : xlsx->at(arkusz).komorki)
        if (k.wartosc == wartosc)
            return true;
    return false;
}

QString tekstKomunikatu(QWidget* w)
{
    PasekKomunikatu* p = pasekKomunikatu(w);
    return p ? p->tekst() : QString();
}

// The sample folder copied, the program's meter channels on a messenger of their own, and the
// plan screen over them at 1366 × 768.
struct Stanowisko {
    QTemporaryDir dir;
    QString pdf;
    engine::BinaryMessenger messenger;
    miernik_test::OknoKolejki okno;

    Stanowisko()
    {
        ensureQtApp();
        QCoreApplication::setOrganizationName(QStringLiteral("KelvaroTest"));
        QCoreApplication::setApplicationName(QStringLiteral("pomiary_ekran_test"));
        QSettings().clear();
        qputenv("LOCALAPPDATA", dir.filePath(QStringLiteral("lokalne")).toUtf8());
        const QString z = QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec");
        QDirIterator it(z, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString plik = it.next();
            const QString cel = dir.filePath(QDir(z).relativeFilePath(plik));
            QDir().mkpath(QFileInfo(cel).absolutePath());
            QFile::copy(plik, cel);
        }
        pdf = dir.filePath(QStringLiteral("Rzut parteru.pdf"));
        runner::registerMeter(engine::Endpoint(&messenger, engine::Side::Platform), okno.budzenie());
    }
    ~Stanowisko()
    {
        czekajNa([] { return !runner::registeredMeter()->maWatek(); });
        runner::unregisterMeter();
        ::unsetenv("KELVARO_MIERNIK_PORT");
    }

    std::unique_ptr<ViewerPage> ekran(const QString& plik)
    {
        UslugiPlanu u;
        u.miernik = engine::Endpoint(&messenger, engine::Side::App);
        u.edytor = uslugiEdytora(engine::Endpoint(&messenger, engine::Side::App), plik);
        u.pisarze.push_back(std::make_shared<PisarzSkoroszytu>());
        auto p = std::make_unique<ViewerPage>(plik, std::make_unique<Blokada>(), std::move(u));
        p->resize(1366, 768);
        p->show();
        EXPECT_TRUE(czekajNa([&] { return p->stan().plan() && p->widok().gotowy(); }));
        return p;
    }
};

// Brings the stored point into the middle of the view and clicks it `przesuniecie` pixels off.
void kliknij(ViewerPage& p, int strona, PunktPdf punkt, QPoint przesuniecie = {})
{
    WidokStron& w = p.widok();
    auto wUkladzie = [&] {
        return w.prostokatyStron().at(strona - 1).topLeft() + w.ukladStrony(strona).naEkran(QPointF(punkt.x, punkt.y));
    };
    const QSizeF v = w.viewport()->size();
    w.przejdzDo(wUkladzie() - QPointF(v.width() / 2, v.height() / 2), w.zoom());
    const QPoint gdzie = (wUkladzie() - w.pozycja()).toPoint() + przesuniecie;
    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, gdzie);
}

// Runs `akcja` on the first visible top-level widget of type T (a modal dialog runs its own loop).
template <typename T>
void gdyPokaze(std::function<void(T*)> akcja)
{
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, akcja] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) {
                t->stop();
                t->deleteLater();
                akcja(d);
                return;
            }
        }
    });
    t->start();
}

PunktPomiaruDialog* czekajNaDialog(PomiaryEkranu& pomiary)
{
    if (!czekajNa([&] { return pomiary.dialogPunktu() != nullptr; }))
        return nullptr;
    return qobject_cast<PunktPomiaruDialog*>(pomiary.dialogPunktu());
}

TEST(PomiaryEkranu, AClickInMeasurementModeLandsTheReadingInThePlanAndTheWorkbookAndUndoTakesItBack)
{
    Stanowisko st;
    Symulator sym({342, 2, false, Tryb::Normalny, 0});
    ASSERT_TRUE(sym.otwarty);
    auto p = st.ekran(st.pdf);
    PomiaryEkranu& pomiary = p->pomiary();
    ASSERT_TRUE(czekajNa([&] { return pomiary.pasek()->rzad()->isVisible(); }));
    EXPECT_FALSE(pomiary.pasek()->usbOff()->isVisible());

    // The code picker under the bar's code button.
    QMenu* menu = pomiary.pokazListeKodow();
    QStringList kody;
    for (QAction* a : menu->actions())
        kody << a->text();
    EXPECT_EQ(kody, typyInstalacji());
    menu->actions().at(kody.indexOf(QStringLiteral("OOG")))->trigger();
    menu->close();
    EXPECT_EQ(pomiary.kodPaska(), QStringLiteral("OOG"));
    const int numer = pomiary.pomiarNumerTeraz();

    QTest::mouseClick(pomiary.pasek()->chipPomiaru(), Qt::LeftButton);
    EXPECT_TRUE(p->stan().tryby.trybPomiaru);
    ASSERT_TRUE(czekajNa([&] { return pomiary.pasek()->status()->text() == QStringLiteral("342lx"); }));

    // With the grid shown, a click a few pixels off a grid point lands exactly on it.
    ASSERT_TRUE(pomiary.siatkaPrzelacz(true));
    OtwartyPlan* plan = p->stan().plan();
    const Pomieszczenie pokoj = plan->dane.pomieszczenia.first();
    const SiatkaSwiatla* siatka = pomiary.siatki().siatkaDla(pokoj, plan->dane.skalaPtNaMetr);
    ASSERT_TRUE(siatka);
    const PunktPdf cel = siatka->punkty[siatka->punkty.size() / 2];

    // Frames and taps take the page's grids from the tool's cache: repaints and a pan put
    // nothing together again and copy the layer's picture.
    WidokStron& w = p->widok();
    w.viewport()->repaint();
    w.viewport()->repaint();
    const auto strona = pomiary.siatkiStrony(pokoj.page);
    ASSERT_TRUE(strona);
    const int rozklad = pomiary.siatki().przeliczeniaRozkladu();
    const int uzyte = pomiary.siatki().przeliczeniaUzytych();
    const int obrazy = pomiary.warstwaSiatki().narysowaneObrazy();
    EXPECT_GE(obrazy, 1);
    w.viewport()->repaint();
    w.przejdzDo(w.pozycja() + QPointF(30, 20), w.zoom());
    w.viewport()->repaint();
    EXPECT_TRUE(pomiary.trafienieWSiatke(pokoj.page, cel, w.zoom(), false));
    EXPECT_EQ(pomiary.siatkiStrony(pokoj.page), strona);
    EXPECT_EQ(pomiary.siatki().przeliczeniaRozkladu(), rozklad);
    EXPECT_EQ(pomiary.siatki().przeliczeniaUzytych(), uzyte);
    EXPECT_EQ(pomiary.warstwaSiatki().narysowaneObrazy(), obrazy);

    kliknij(*p, pokoj.page, cel, QPoint(4, -3));
    PunktPomiaruDialog* dialog = czekajNaDialog(pomiary);
    ASSERT_TRUE(dialog);
    const QString wpis = QStringLiteral("#OOG_%1=342lx").arg(numer, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Punkt OOG_%1").arg(numer, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(dialog->tekst(), wpis);
    QTest::mouseClick(dialog->dodaj(), Qt::LeftButton);

    ASSERT_TRUE(czekajNa([&] { return notatkaNaDysku(st.pdf, wpis).has_value(); }));
    const QJsonObject n = *notatkaNaDysku(st.pdf, wpis);
    EXPECT_DOUBLE_EQ(n.value(QStringLiteral("x")).toDouble(), cel.x);
    EXPECT_DOUBLE_EQ(n.value(QStringLiteral("y")).toDouble(), cel.y);
    EXPECT_EQ(n.value(QStringLiteral("page")).toInt(), pokoj.page);
    EXPECT_EQ(tekstKomunikatu(p.get()), QStringLiteral("Dodano ") + wpis);
    EXPECT_EQ(pomiary.pasek()->poleNumeru()->text(), QStringLiteral("%1").arg(numer + 1, 3, 10, QLatin1Char('0')));
    // The workbook's OOG protocol carries the reading.
    ASSERT_TRUE(czekajNa([&] { return arkuszMaWartosc(st.pdf, QStringLiteral("OOG"), QStringLiteral("342")); }));
    // The new note finds the used points again over the same grids, and the point is used.
    const auto poOdczycie = pomiary.siatkiStrony(pokoj.page);
    EXPECT_TRUE(poOdczycie->tenSamRozklad(*strona));
    EXPECT_EQ(pomiary.siatki().przeliczeniaRozkladu(), rozklad);
    EXPECT_GT(pomiary.siatki().przeliczeniaUzytych(), uzyte);
    const auto zajety = poOdczycie->trafienie(cel, w.zoom(), true);
    ASSERT_TRUE(zajety);
    EXPECT_EQ(zajety->punkt, cel);
    const auto k = std::find(poOdczycie->siatki.begin(), poOdczycie->siatki.end(), siatka) - poOdczycie->siatki.begin();
    EXPECT_TRUE(poOdczycie->uzyty(static_cast<std::size_t>(k), zajety->indeks));

    // Undo takes the point off the disk; its number is not handed out again.
    // The closed dialog goes as the program's own loop would let it (a nested loop keeps it).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pomiary.dialogPunktu(), nullptr);
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
    p->widok().setFocus();
    QTest::keyClick(p.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(czekajNa([&] { return !notatkaNaDysku(st.pdf, wpis).has_value(); }));
    EXPECT_EQ(pomiary.pomiarNumerTeraz(), numer + 1);
    ASSERT_TRUE(czekajNa([&] { return !arkuszMaWartosc(st.pdf, QStringLiteral("OOG"), QStringLiteral("342")); }));

    // Another tool switches measuring off and the meter stops reading.
    QTest::mouseClick(p->pasek().notatki, Qt::LeftButton);
    EXPECT_FALSE(p->stan().tryby.trybPomiaru);
    ASSERT_TRUE(czekajNa([&] { return !pomiary.miernik()->aktywny() && !runner::registeredMeter()->dziala(); }));
    EXPECT_EQ(pomiary.pasek()->status()->text(), QStringLiteral("offline"));
}

TEST(PomiaryEkranu, TheNoteEditorsCodeRowWritesTheLiveReadingAndTheBarStillMeasuresAfterIt)
{
    Stanowisko st;
    Symulator sym({342, 2, false, Tryb::Normalny, 0});
    ASSERT_TRUE(sym.otwarty);
    auto p = st.ekran(st.pdf);
    PomiaryEkranu& pomiary = p->pomiary();
    ASSERT_TRUE(czekajNa([&] { return pomiary.pasek()->rzad()->isVisible(); }));
    pomiary.wybierzInstalacje(QStringLiteral("OOG"));
    const int numer = pomiary.pomiarNumerTeraz();

    // A long press in notes mode opens the new note's editor with the code-entry row.
    QTest::mouseClick(p->pasek().notatki, Qt::LeftButton);
    const Pomieszczenie pokoj = p->stan().plan()->dane.pomieszczenia.first();
    const PunktPdf c = srodekWielokata(pokoj.pts);
    WidokStron& w = p->widok();
    const QSizeF v = w.viewport()->size();
    const QPointF l = w.prostokatyStron().at(pokoj.page - 1).topLeft() + w.ukladStrony(pokoj.page).naEkran(QPointF(c.x, c.y));
    w.przejdzDo(l - QPointF(v.width() / 2, v.height() / 2), w.zoom());
    const QPoint gdzie = (l - w.pozycja()).toPoint();

    bool zapisano = false;
    QString typ, tekst;
    bool slonceWylaczone = false, lxpWidac = false, slonceWlaczone = false;
    gdyPokaze<NotatkaDialog>([&](NotatkaDialog* d) {
        KodWpis* k = d->kodWpis();
        if (k) {
            typ = k->kod();
            // Its own meter client sees the meter; the sun writes once LXP brings a reading.
            lxpWidac = czekajNa([&] { return k->lxp()->isVisible(); });
            slonceWylaczone = !k->slonce()->isEnabled();
            QTest::mouseClick(k->lxp(), Qt::LeftButton);
            slonceWlaczone = czekajNa([&] { return k->slonce()->isEnabled(); });
            QTest::mouseClick(k->slonce(), Qt::LeftButton);
            tekst = d->pole()->toPlainText();
        }
        d->zapisz()->click();
        zapisano = true;
    });
    QTest::mousePress(w.viewport(), Qt::LeftButton, {}, gdzie);
    EXPECT_TRUE(czekajNa([&] { return zapisano && !p->notatki().edytorOtwarty(); }));
    QTest::mouseRelease(w.viewport(), Qt::LeftButton, {}, gdzie);
    EXPECT_EQ(typ, QStringLiteral("OOG"));
    EXPECT_TRUE(lxpWidac);
    EXPECT_TRUE(slonceWylaczone);
    EXPECT_TRUE(slonceWlaczone);
    const QString wpis = QStringLiteral("#OOG_%1=342lx").arg(numer, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(tekst, wpis + QLatin1Char('\n'));
    ASSERT_TRUE(czekajNa([&] { return notatkaNaDysku(st.pdf, wpis).has_value(); }));
    // The number the row took moves the bar's number on.
    EXPECT_EQ(pomiary.pasek()->poleNumeru()->text(), QStringLiteral("%1").arg(numer + 1, 3, 10, QLatin1Char('0')));

    // The editor's client let the meter go; measuring on the bar still gets its readings.
    QTest::mouseClick(pomiary.pasek()->chipPomiaru(), Qt::LeftButton);
    EXPECT_TRUE(p->stan().tryby.trybPomiaru);
    EXPECT_FALSE(p->stan().tryby.trybNotatek);
    ASSERT_TRUE(czekajNa([&] { return pomiary.pasek()->status()->text() == QStringLiteral("342lx"); }));
}

TEST(PomiaryEkranu, AMeterUnpluggedWhileMeasuringEndsMeasuringAndOncePluggedInAgainItMeasures)
{
    Stanowisko st;
    auto p = st.ekran(st.pdf);
    PomiaryEkranu& pomiary = p->pomiary();
    {
        // The meter hangs up after its second answer.
        Symulator sym({342, 2, false, Tryb::Rozlacz, 2});
        ASSERT_TRUE(czekajNa([&] { return pomiary.pasek()->rzad()->isVisible(); }));
        QTest::mouseClick(pomiary.pasek()->chipPomiaru(), Qt::LeftButton);
        ASSERT_TRUE(czekajNa([&] { return pomiary.pasek()->status()->text() == QStringLiteral("342lx"); }));
        ASSERT_TRUE(czekajNa([&] { return !p->stan().tryby.trybPomiaru; }));
        EXPECT_TRUE(pomiary.pasek()->usbOff()->isVisible());
        EXPECT_FALSE(pomiary.pasek()->rzad()->isVisible());
        EXPECT_FALSE(runner::registeredMeter()->dziala());
    }
    // Plugged in again: the state poll finds it and measuring works without leaving the plan.
    Symulator nowy({99.5, 1, false, Tryb::Normalny, 0});
    ASSERT_TRUE(czekajNa([&] { return pomiary.pasek()->rzad()->isVisible(); }));
    QTest::mouseClick(pomiary.pasek()->chipAPlus(), Qt::LeftButton);
    QTest::mouseClick(pomiary.pasek()->chipPomiaru(), Qt::LeftButton);
    ASSERT_TRUE(czekajNa([&] { return pomiary.pasek()->status()->text() == QStringLiteral("99,5lx"); }));

    // Without the grid the point goes where the click fell; A+ asks only for a confirmation.
    const Pomieszczenie pokoj = p->stan().plan()->dane.pomieszczenia.last();
    const PunktPdf gdzie = srodekWielokata(pokoj.pts);
    kliknij(*p, pokoj.page, gdzie);
    PunktPomiaruDialog* dialog = czekajNaDialog(pomiary);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Dodaj A+"));
    const QString wpis = dialog->tekst();
    EXPECT_TRUE(wpis.endsWith(QStringLiteral("=99,5lx"))) << wpis.toStdString();
    QTest::mouseClick(dialog->dodaj(), Qt::LeftButton);
    ASSERT_TRUE(czekajNa([&] { return notatkaNaDysku(st.pdf, wpis).has_value(); }));
    const QJsonObject n = *notatkaNaDysku(st.pdf, wpis);
    const double tol = 1.0 / p->widok().zoom();
    EXPECT_NEAR(n.value(QStringLiteral("x")).toDouble(), gdzie.x, tol);
    EXPECT_NEAR(n.value(QStringLiteral("y")).toDouble(), gdzie.y, tol);
}

TEST(PomiaryEkranu, TheGridSwitchNeedsAScaleAndRoomsIsRememberedAndExplainsATapOutsideMeasuring)
{
    Stanowisko st;
    {
        // A plan without rooms and scale cannot show a grid.
        auto bez = st.ekran(st.dir.filePath(QStringLiteral("Rzut piętra.pdf")));
        EXPECT_FALSE(bez->pomiary().siatkaPrzelacz(true));
        EXPECT_EQ(tekstKomunikatu(bez.get()), QStringLiteral("Siatka wymaga skali planu — wyznacz ją w trybie obrysów"));
        EXPECT_FALSE(QSettings().value(QStringLiteral("siatka_swiatla_pokaz"), false).toBool());
    }
    auto p = st.ekran(st.pdf);
    PomiaryEkranu& pomiary = p->pomiary();
    EXPECT_FALSE(pomiary.siatkaPokazana());
    ASSERT_TRUE(pomiary.siatkaPrzelacz(true));
    const QString podsumowanie = pomiary.siatkaPodsumowanie();
    EXPECT_TRUE(podsumowanie.startsWith(QStringLiteral("2 pomieszczeń · "))) << podsumowanie.toStdString();
    EXPECT_EQ(tekstKomunikatu(p.get()), QStringLiteral("Siatka oświetlenia: ") + podsumowanie);
    EXPECT_TRUE(QSettings().value(QStringLiteral("siatka_swiatla_pokaz")).toBool());

    // The layer draws a teal cross on a free grid point.
    OtwartyPlan* plan = p->stan().plan();
    const Pomieszczenie pokoj = plan->dane.pomieszczenia.first();
    const SiatkaSwiatla* siatka = pomiary.siatki().siatkaDla(pokoj, plan->dane.skalaPtNaMetr);
    ASSERT_TRUE(siatka);
    const PunktPdf cel = siatka->punkty.front();
    const int notatek = static_cast<int>(plan->dane.notes.size());
    kliknij(*p, pokoj.page, cel, QPoint(2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->widok().wszystkoNarysowane(); }, 20000));
    WidokStron& w = p->widok();
    const QPoint naWidoku = (w.prostokatyStron().at(pokoj.page - 1).topLeft()
                             + w.ukladStrony(pokoj.page).naEkran(QPointF(cel.x, cel.y)) - w.pozycja()).toPoint();
    const QImage obraz = w.viewport()->grab().toImage();
    bool teal = false;
    for (int dx = -3; dx <= 3 && !teal; ++dx)
        teal = obraz.pixelColor(naWidoku + QPoint(dx, 0)) == QColor(0x00, 0x69, 0x5C);
    EXPECT_TRUE(teal);
    // Outside measurement mode that click only explains itself.
    EXPECT_EQ(tekstKomunikatu(p.get()), QStringLiteral("Włącz pomiary (linijka), żeby wpisać odczyt w tym punkcie"));
    EXPECT_EQ(pomiary.dialogPunktu(), nullptr);
    EXPECT_EQ(plan->dane.notes.size(), notatek);

    ASSERT_TRUE(pomiary.siatkaPrzelacz(false));
    EXPECT_EQ(tekstKomunikatu(p.get()), QStringLiteral("Siatka oświetlenia ukryta"));
    EXPECT_FALSE(QSettings().value(QStringLiteral("siatka_swiatla_pokaz")).toBool());
    ASSERT_TRUE(pomiary.siatkaPrzelacz(true));
    p.reset();
    // A plan opened later starts with the grid as it was left.
    auto znowu = st.ekran(st.pdf);
    EXPECT_TRUE(znowu->pomiary().siatkaPokazana());
}

TEST(TypyInstalacji, UncheckingATypeHidesItsNotesAndIsKeptForThisPlan)
{
    Stanowisko st;
    auto p = st.ekran(st.pdf);
    // The sample: three OOG notes, one OAW, one ROZ and one without a code.
    QTest::mouseClick(p->pasek().filtr, Qt::LeftButton);
    auto* d = p->findChild<TypyInstalacjiDialog*>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Typy instalacji"));
    EXPECT_FALSE(d->wszystkie()->isEnabled());
    ASSERT_TRUE(d->przelacznik(QStringLiteral("OOG")));
    EXPECT_FALSE(d->przelacznik(QString()));
    QStringList teksty;
    for (QLabel* l : d->findChildren<QLabel*>())
        teksty << l->text();
    EXPECT_TRUE(teksty.contains(QStringLiteral("3 notatki")));
    EXPECT_TRUE(teksty.contains(
        QStringLiteral("Poza filtrem: 1 notatka bez kodu instalacji (zwykłe wpisy) — widoczne zawsze.")));

    QTest::mouseClick(d->przelacznik(QStringLiteral("ROZ")), Qt::LeftButton);
    QTest::mouseClick(d->przelacznik(QStringLiteral("OOG")), Qt::LeftButton);
    const QString klucz = QStringLiteral("typy_off:") + st.pdf;
    EXPECT_EQ(QSettings().value(klucz).toStringList(), (QStringList{"OOG", "ROZ"}));
    EXPECT_EQ(p->notatki().ukryteNotatki(), 4);
    EXPECT_TRUE(p->pasek().filtr->wlaczonyStan());
    EXPECT_TRUE(d->wszystkie()->isEnabled());

    QTest::mouseClick(d->wszystkie(), Qt::LeftButton);
    EXPECT_TRUE(d->przelacznik(QStringLiteral("OOG"))->isChecked());
    EXPECT_TRUE(QSettings().value(klucz).toStringList().isEmpty());
    EXPECT_EQ(p->notatki().ukryteNotatki(), 0);
    EXPECT_FALSE(p->pasek().filtr->wlaczonyStan());
}

} // namespace
