// The plan screen headless: the bar, the menus, the bottom strip and the load-failure panel.

#include "app/diag/komunikaty.h"
#include "app/drawing/import_ekran.h"
#include "app/plan/plan_json.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/teksty_ramki.h"
#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"
#include "engine/navigator.h"
#include "narzedzia/falszywe_narzedzie.h"
#include "pdf_testowy.h"
#include "tests/support/dostepnosc.h"
#include "tests/support/obszar_komunikatu.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// The plan lock reports no other holder. Its flag is a shared_ptr, so the test can still read it
// after the page that owns the lock has been destroyed.
class Blokada : public BlokadaPlanu {
public:
    std::optional<QString> innyPosiadacz() override { return std::nullopt; }
    void zwolnij() override { *zwolniona = true; }
    std::shared_ptr<bool> zwolniona = std::make_shared<bool>(false);
};

// Every test gets its own temporary directory. The PDF is named "Parter A.pdf", the title expected
// on the bar and on the error panel.
class EkranPlanu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        QCoreApplication::setOrganizationName(QStringLiteral("KelvaroTest"));
        QCoreApplication::setApplicationName(QStringLiteral("viewer_page_test"));
        // Settings are cleared after the organization and application names are set, so this
        // test's own store is emptied; later checks read ink_punktowo from it.
        QSettings().clear();
        pdf = dir.filePath(QStringLiteral("Parter A.pdf"));
    }
    // Overwrites the whole file. This is also used to replace a broken file during a test before a
    // retry. The ASSERT returns only from this helper.
    void zapisz(const QByteArray& b)
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    // The lock's flag is copied before the lock is moved into the page. The page is resized and
    // shown so that visibility and geometry checks are meaningful.
    std::unique_ptr<ViewerPage> otworz()
    {
        auto b = std::make_unique<Blokada>();
        zwolniona = b->zwolniona;
        auto p = std::make_unique<ViewerPage>(pdf, std::move(b));
        p->resize(1200, 800);
        p->show();
        return p;
    }
    QTemporaryDir dir;
    QString pdf;
    std::shared_ptr<bool> zwolniona;
};

TEST_F(EkranPlanu, PasekTytulKolejnoscIPodpowiedzi)
{
    zapisz(pdfStron(1));
    auto p = otworz();
    PasekPlanu& b = p->pasek();
    EXPECT_EQ(b.tytul->text(), QStringLiteral("Parter A.pdf"));
    QStringList nazwy;
    // Bar actions are compared by objectName, in the order akcje() returns them.
    for (auto* a : b.akcje())
        nazwy << a->objectName();
    EXPECT_EQ(nazwy, (QStringList{"notatki", "filtr", "zaznaczanie", "pisak", "zakonczLamana", "pomieszczenia",
                                  "wymiana", "chmura", "udostepnij", "udostepnijPdf", "menu"}));
    EXPECT_EQ(b.notatki->toolTip(), QStringLiteral("Dodawanie notatek (wyłączone - plan tylko do przeglądania)"));
    EXPECT_EQ(b.chmura->toolTip(), QStringLiteral("Brak folderu w chmurze - otwórz plan z Dysku Google"));
    // A file in a temporary directory has no cloud folder, so the cloud action is disabled and its
    // hint says why.
    EXPECT_FALSE(b.chmura->isEnabled());
    // With no polyline being drawn, the action that ends one stays hidden.
    EXPECT_FALSE(b.zakonczLamana->isVisible());
    EXPECT_EQ(b.pisak->toolTip(), podpowiedzPisaka(false, false));
}

TEST_F(EkranPlanu, MenuGlowneZKlawiatury)
{
    zapisz(pdfStron(1));
    auto p = otworz();
    // The menu is opened only after the plan has loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->stan().wczytany(); }, 20000));
    QTest::mouseClick(p->pasek().menu, Qt::LeftButton);
    QMenu* menu = nullptr;
    // The assignment inside the predicate keeps the popup once it appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The arrows walk the entries and the entry under the keyboard is drawn as such.
    QTest::keyClick(menu, Qt::Key_Down);
    // The first Down activates the first entry, a QWidgetAction whose data is "width".
    auto* pierwszy = qobject_cast<QWidgetAction*>(menu->activeAction());
    ASSERT_TRUE(pierwszy);
    EXPECT_EQ(pierwszy->data().toString(), QStringLiteral("width"));
    QWidget* wiersz = pierwszy->defaultWidget();
    // The pixel at (4, 4) of the row's grabbed image is taken as its highlighted colour. After the
    // keyboard moves on, that pixel must differ.
    const QColor tlo = wiersz->grab().toImage().pixelColor(4, 4);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_NE(menu->activeAction(), pierwszy);
    EXPECT_NE(wiersz->grab().toImage().pixelColor(4, 4), tlo) << "the row left by the keyboard still looks chosen";
    // Return on "Gumka" switches the eraser on, as a click does.
    for (int i = 0; i < 20 && menu->activeAction()->data().toString() != QLatin1String("erase"); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction()->data().toString(), QStringLiteral("erase"));
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->stan().tryby.gumka; }, 5000));
}

TEST_F(EkranPlanu, DwaStuknieciaWOdstepie500msPrzelaczajaRaz)
{
    zapisz(pdfStron(1));
    auto p = otworz();
    PasekPlanu& b = p->pasek();
    QTest::mouseClick(b.notatki, Qt::LeftButton);
    // The first click switches notes on at once, and both the message and the hint change.
    EXPECT_TRUE(p->stan().tryby.trybNotatek);
    EXPECT_EQ(pasekKomunikatu(p.get())->tekst(), QStringLiteral("Notatki WŁĄCZONE - przytrzymaj palec na planie"));
    EXPECT_EQ(b.notatki->toolTip(), QStringLiteral("Notatka WŁĄCZONA - przytrzymaj palec na planie, aby dodać notatkę"));
    // Well inside and well past the 500 ms gap, so a busy machine cannot blur the edge (the
    // edge itself is tested on the guard with its own clock).
    QTest::qWait(100);
    // 100 ms after the first click is inside the 500 ms gap, so this click is ignored and notes
    // stay on.
    QTest::mouseClick(b.notatki, Qt::LeftButton);
    EXPECT_TRUE(p->stan().tryby.trybNotatek);  // ignored
    QTest::qWait(700);                          // 800 ms after the first: allowed again
    QTest::mouseClick(b.notatki, Qt::LeftButton);
    EXPECT_FALSE(p->stan().tryby.trybNotatek);
}

TEST_F(EkranPlanu, PisakDolnyPasekIMenuPisaka)
{
    zapisz(pdfStron(1));
    auto p = otworz();
    PasekPlanu& b = p->pasek();
    QTest::mouseClick(b.pisak, Qt::LeftButton);
    EXPECT_TRUE(p->stan().tryby.pisak);
    auto* dolny = p->findChild<QFrame*>(QStringLiteral("dolnyPasekPisaka"));
    ASSERT_TRUE(dolny);
    EXPECT_TRUE(dolny->isVisible());
    // The eraser flag is set directly on the state, to show that the strip leaves it alone.
    p->stan().tryby.gumka = true;
    // A click on the bottom strip switches the pen off, and the strip then hides.
    QTest::mouseClick(dolny, Qt::LeftButton);
    EXPECT_FALSE(p->stan().tryby.pisak);
    EXPECT_TRUE(p->stan().tryby.gumka);  // the strip changes nothing else
    EXPECT_FALSE(dolny->isVisible());

    const auto wpisy = p->wpisyMenuPisaka();
    ASSERT_EQ(wpisy.size(), 2);  // no polyline under construction: no "Zakończ łamaną"
    EXPECT_EQ(wpisy[0].tytul, QStringLiteral("Odręczny"));
    EXPECT_TRUE(wpisy[0].zaznaczony);
    // Choosing point mode turns the pen on, stores ink_punktowo in the settings and changes the
    // pen's hint.
    p->wybierzZMenuPisaka(QStringLiteral("punktowo"));
    EXPECT_TRUE(p->stan().tryby.punktowo);
    EXPECT_TRUE(p->stan().tryby.pisak);
    EXPECT_EQ(QSettings().value(QStringLiteral("ink_punktowo")).toBool(), true);
    EXPECT_EQ(b.pisak->toolTip(), podpowiedzPisaka(true, true));
}

TEST_F(EkranPlanu, MenuGlowneWpisyIObrot)
{
    zapisz(pdfStron(3));
    auto p = otworz();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->stan().wczytany(); }, 20000));
    const auto w = p->wpisyMenu();
    QStringList wartosci;
    for (const auto& e : w)
        wartosci << e.wartosc;
    EXPECT_EQ(wartosci, (QStringList{"width", "color", "undo", "erase", "clear", "pomieszczenia", "kreski", "attach",
                                     "rot1", "rotall", "lic", "log", "help", "link"}));
    // The indexes follow the order checked above: 5 is "pomieszczenia", 7 "attach", 12 "help" and
    // 13 "link".
    EXPECT_TRUE(w[12].wlaczony);
    EXPECT_EQ(w[5].drugaLinia, QStringLiteral("brak obrysów — lista, import z PDF-a"));
    EXPECT_EQ(w[13].tytul, QStringLiteral("Strona producenta"));
    EXPECT_EQ(w[13].drugaLinia, QStringLiteral("https://kelvaro.pl - otwórz w przeglądarce"));
    EXPECT_TRUE(w[13].wlaczony);
    EXPECT_EQ(w[7].drugaLinia, QStringLiteral("brak notatek"));
    // Rotating all pages by 90° shows up on page 3 as cwierc == 1, one quarter turn, once the view
    // is ready again.
    p->wybierzZMenu(QStringLiteral("rotall"));
    EXPECT_EQ(pasekKomunikatu(p.get())->tekst(), QStringLiteral("Obrót wszystkich stron: 90° - zapisane w planie"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->widok().gotowy() && p->widok().strona(3)->cwierc == 1; }, 20000));
    // Choosing the eraser from the menu switches it on and shows the same message as the keyboard
    // route does.
    p->wybierzZMenu(QStringLiteral("erase"));
    EXPECT_TRUE(p->stan().tryby.gumka);
    EXPECT_EQ(pasekKomunikatu(p.get())->tekst(), QStringLiteral("Gumka WŁĄCZONA - dotknij kreski, aby ją usunąć"));
}

TEST_F(EkranPlanu, ZlyPlikPanelBleduIWczytajPonownie)
{
    zapisz(QByteArray("to nie jest PDF"));
    auto p = otworz();
    // The panel exists from the start but shows only after the load fails, so the test waits for
    // it.
    auto* panel = p->findChild<QWidget*>(QStringLiteral("panelBledu"));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 20000));
    bool nazwa = false;
    for (auto* l : panel->findChildren<QLabel*>())
        nazwa = nazwa || l->text() == QStringLiteral("Parter A.pdf");
    EXPECT_TRUE(nazwa);
    auto* powod = panel->findChild<QLabel*>(QStringLiteral("powodBledu"));
    ASSERT_TRUE(powod);
    EXPECT_EQ(powod->text(), QStringLiteral("To nie jest plik PDF."));
    auto* proba = panel->findChild<QLabel*>(QStringLiteral("probaWczytania"));
    // The attempt label stays hidden after the first failure.
    EXPECT_FALSE(proba->isVisible());
    // The version label stays above the panel.
    auto* wersja = p->findChild<QLabel*>(QStringLiteral("WersjaEtykieta"));
    ASSERT_TRUE(wersja);
    EXPECT_TRUE(wersja->isVisible());
    ASSERT_EQ(wersja->parentWidget(), panel->parentWidget());
    // Children are ordered bottom to top. The version label comes later than the panel and lies
    // within the panel's geometry, so it is drawn over it.
    const QObjectList kolejnosc = panel->parentWidget()->children();   // bottom to top
    EXPECT_GT(kolejnosc.indexOf(wersja), kolejnosc.indexOf(panel));
    EXPECT_TRUE(panel->geometry().contains(wersja->geometry()));

    // A retry of the same broken file is seen: the loading indicator, then the panel again with
    // the attempt's number.
    auto* ponow = panel->findChild<QPushButton*>(QStringLiteral("wczytajPonownie"));
    QTest::mouseClick(ponow, Qt::LeftButton);
    // The panel hides as soon as a retry starts and comes back when the retry fails, this time
    // showing the attempt number.
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 20000));
    EXPECT_TRUE(proba->isVisible());
    EXPECT_TRUE(proba->text().startsWith(QStringLiteral("Próba 2 — "))) << proba->text().toStdString();
    EXPECT_EQ(powod->text(), QStringLiteral("To nie jest plik PDF."));

    // The file is mended; the retry loads it.
    zapisz(pdfStron(2));
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("wczytajPonownie")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->stan().wczytany(); }, 20000));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(p->widok().liczbaStron(), 2);
}

// Catches the addresses handed to the browser.
class Przegladarka : public QObject {
    Q_OBJECT
public slots:
    // Registered under the name "otworz", so QDesktopServices calls this slot with each https
    // address.
    void otworz(const QUrl& u) { otwarte << u; }

public:
    QList<QUrl> otwarte;
};

TEST_F(EkranPlanu, StronaProducentaOtwieraAdres)
{
    zapisz(pdfStron(1));
    auto p = otworz();
    Przegladarka przegladarka;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &przegladarka, "otworz");
    p->wybierzZMenu(QStringLiteral("link"));
    // The handler is removed right after the menu choice, before the local object that receives
    // the addresses goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(przegladarka.otwarte.size(), 1);
    EXPECT_EQ(przegladarka.otwarte.at(0), QUrl(QStringLiteral("https://kelvaro.pl")));
}

TEST_F(EkranPlanu, NicNieZaslaniaKomunikatu)
{
    zapisz(pdfStron(3));
    auto p = otworz();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->stan().wczytany(); }, 20000));
    // The pen strip shows too: the message must not cover it.
    p->pasek().pisak->click();
    for (const QSize rozmiar : {QSize(1366, 768), QSize(1440, 900)}) {
        p->resize(rozmiar);
        komunikat(p.get(), QStringLiteral("Pisak ODRĘCZNY włączony"));
        QApplication::processEvents();
        EXPECT_TRUE(p->findChild<QWidget*>(QStringLiteral("dolnyPasekPisaka"))->isVisible());
        // zaslaniajaKomunikat lists the widgets that cover the message; the list must be empty at
        // both window sizes.
        EXPECT_EQ(zaslaniajaKomunikat(p.get()), QStringList()) << rozmiar.width();
    }
}

TEST_F(EkranPlanu, PrzyciskiIkonMajaNazwyDostepne)
{
    wlaczNazwyPrzyciskow();
    zapisz(pdfStron(1));
    auto p = otworz();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->stan().wczytany(); }, 20000));
    EXPECT_EQ(przyciskiBezNazwy(p.get()), QStringList());
    // A hint that changes with the mode carries the name along.
    p->pasek().notatki->click();
    // Switching notes on changes the hint; the accessible name must follow it.
    EXPECT_EQ(p->pasek().notatki->accessibleName(), p->pasek().notatki->toolTip());
    EXPECT_EQ(przyciskiBezNazwy(p.get()), QStringList());
}

TEST_F(EkranPlanu, CtrlZIShiftZCofajaIPonawiajaZmianyPlanuNaDysku)
{
    zapisz(pdfStron(2));
    auto p = otworz();
    // The window must be active so that the key clicks reach the page.
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->stan().wczytany(); }, 20000));
    SesjaPlanu& sesja = p->stan().sesja();
    // Waits up to 10 s for lancuchPusty before the file is read.
    const auto poLancuchu = [&] { return QTest::qWaitFor([&] { return sesja.lancuchPusty(); }, 10000); };

    // Rotating all pages writes 90° for both pages to the plan file. It is read back without
    // waiting, while the note is read only after the wait.
    p->wybierzZMenu(QStringLiteral("rotall"));
    EXPECT_EQ(loadPlanObrot(pdf), (ObrotStron{{1, 90}, {2, 90}}));
    // A tool's edit: a note through the session.
    Note n;
    n.id = n.ts = 1700000000000;
    n.nr = 1;
    n.x = 100;
    n.y = 200;
    n.text = QStringLiteral("gniazdo");
    // The note goes through the session, so it becomes a step that can be undone.
    sesja.wykonaj(dodajNotatke(n));
    ASSERT_TRUE(poLancuchu());
    EXPECT_EQ(loadPlanNotes(pdf).size(), 1);

    // The first Ctrl+Z takes back only the latest edit, the note; the two rotation entries remain.
    QTest::keyClick(p.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(poLancuchu());
    EXPECT_TRUE(loadPlanNotes(pdf).isEmpty());
    EXPECT_EQ(loadPlanObrot(pdf).size(), 2);

    // The rotation taken back: the file and the pages shown.
    QTest::keyClick(p.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(loadPlanObrot(pdf).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->widok().gotowy() && p->widok().strona(2)->cwierc == 0; }, 20000));
    EXPECT_FALSE(sesja.moznaCofnac());

    // Ctrl+Shift+Z redoes in the original order: first the rotation, then a note equal to the one
    // added.
    QTest::keyClick(p.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(loadPlanObrot(pdf), (ObrotStron{{1, 90}, {2, 90}}));
    QTest::keyClick(p.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(poLancuchu());
    ASSERT_EQ(loadPlanNotes(pdf).size(), 1);
    EXPECT_EQ(loadPlanNotes(pdf)[0], n);
}

// The sample plan carries its rooms on CAD layers: the import from the plan's own PDF adds all of
// them as one edit, saved at once and taken back whole by Ctrl+Z.
TEST_F(EkranPlanu, ImportObrysowZWarstwPlanuToJednaEdycja)
{
    // The sample plan from the source tree is copied into the temporary path.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec/Rzut parteru.pdf"), pdf));
    auto p = otworz();
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->stan().wczytany(); }, 30000));
    // The first import entry is "pom_pdf" and is enabled for this plan.
    const QVector<WpisMenuPlanu> wpisy = p->wpisyWymiany();
    ASSERT_FALSE(wpisy.isEmpty());
    EXPECT_EQ(wpisy[0].wartosc, QStringLiteral("pom_pdf"));
    EXPECT_TRUE(wpisy[0].wlaczony);
    // Polls for a visible child dialog whose title starts with the given prefix. It returns
    // nullptr after 30 s; the ASSERT_NE at each use catches that.
    const auto dialog = [&](const QString& tytul) {
        QDialog* d = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QDialog* k : p->findChildren<QDialog*>())
                if (k->isVisible() && k->windowTitle().startsWith(tytul))
                    d = k;
            return d != nullptr;
        }, 30000);
        return d;
    };
    // Finds a button by the start of its text, or returns nullptr.
    const auto przycisk = [](QDialog* d, const QString& tekst) -> QPushButton* {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text().startsWith(tekst))
                return b;
        return nullptr;
    };

    // The import runs in two steps: the layers dialog, then the summary, whose button names the
    // count, 10 rooms.
    p->importPomieszczen().pomieszczenieImport();
    QDialog* warstwy = dialog(QStringLiteral("Warstwy w"));
    ASSERT_NE(warstwy, nullptr);
    przycisk(warstwy, QStringLiteral("Czytaj obrysy"))->click();
    QDialog* podsumowanie = dialog(QStringLiteral("Import pomieszczeń"));
    ASSERT_NE(podsumowanie, nullptr);
    QPushButton* importuj = przycisk(podsumowanie, QStringLiteral("Importuj 10"));
    ASSERT_NE(importuj, nullptr);
    importuj->click();
    // The file is read only after the import has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p->importPomieszczen().trwa(); }, 10000));

    const QList<Pomieszczenie> naDysku = loadPlanPomieszczenia(pdf);
    ASSERT_EQ(naDysku.size(), 10);
    // The stored sequence equals the last room's id.
    EXPECT_EQ(loadPlanPomieszczenieSeq(pdf), naDysku.last().id);
    EXPECT_TRUE(loadPlanSkalaPtNaMetr(pdf).has_value()) << "the title block's 1:100 is taken by a plan without a scale";
    // A history length of one means the whole import, rooms and scale together, is a single edit.
    EXPECT_EQ(p->stan().sesja().dlugoscHistorii(), 1u);

    // The dialogs took the focus, so the window is activated again before Ctrl+Z.
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
    // One Ctrl+Z removes all ten rooms and the scale.
    QTest::keyClick(p.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(loadPlanPomieszczenia(pdf).isEmpty());
    EXPECT_FALSE(loadPlanSkalaPtNaMetr(pdf).has_value());
}

TEST_F(EkranPlanu, KlawiaturaPoOtwarciuEscCofaIAltWLewo)
{
    zapisz(pdfStron(2));
    // Two passes: Esc, then Alt+Left, as the way back to the list.
    for (const bool altLewo : {false, true}) {
        SCOPED_TRACE(altLewo);
        engine::Navigator nav;
        auto* lista = new QWidget;
        nav.setRoot(lista);
        nav.resize(1200, 800);
        nav.show();
        auto b = std::make_unique<Blokada>();
        // The lock's flag is copied before the lock is moved into the page.
        auto zwolnionaTu = b->zwolniona;
        auto* p = new ViewerPage(pdf, std::move(b));
        nav.push(p);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p->stan().wczytany(); }, 20000));
        // The keyboard is on the plan as soon as it shows.
        EXPECT_EQ(QApplication::focusWidget(), &p->widok());

        // Esc first cancels what a tool is doing, and the screen stays.
        FalszyweNarzedzie n;
        n.wToku = true;
        p->widok().narzedzia().dodaj(&n);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(n.anulowania, 1);
        EXPECT_EQ(nav.depth(), 2);
        // The tool is removed before the local object goes out of scope at the end of the pass.
        p->widok().narzedzia().usun(&n);

        // With nothing in progress, back to the list; the plan lock goes with the screen.
        if (altLewo)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(nav.depth(), 1);
        EXPECT_EQ(nav.top(), lista);
        // The plan lock is released as the screen goes; the test waits up to 20 s for the flag.
        ASSERT_TRUE(QTest::qWaitFor([&] { return *zwolnionaTu; }, 20000));
    }
}

// Destroying the page releases the lock, which is checked right after reset without waiting.
TEST_F(EkranPlanu, ZamkniecieEkranuZwalniaBlokade)
{
    zapisz(pdfStron(1));
    auto p = otworz();
    p.reset();
    ASSERT_TRUE(zwolniona);
    EXPECT_TRUE(*zwolniona);
}

TEST_F(EkranPlanu, LicencjeIInstrukcjaZMenuOtwierajaStroneAEscWracaDoPlanu)
{
    zapisz(pdfStron(1));
    engine::Navigator nav;
    nav.setRoot(new QWidget);
    nav.resize(1200, 800);
    nav.show();
    // The page is handed to the navigator by raw pointer after push.
    auto* p = new ViewerPage(pdf, std::make_unique<Blokada>());
    nav.push(p);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->stan().wczytany(); }, 20000));
    const auto w = p->wpisyMenu();
    struct Przypadek {
        const char* wartosc;
        const char* tytul;
        const char* ekran;
    };
    for (const Przypadek& c : {Przypadek{"lic", "Licencje", "LicencjePage"},
                               Przypadek{"help", "Co robi program", "EkranInstrukcji"}}) {
        SCOPED_TRACE(c.wartosc);
        const auto e = std::find_if(w.begin(), w.end(), [&](const auto& x) { return x.wartosc == QLatin1String(c.wartosc); });
        ASSERT_NE(e, w.end());
        EXPECT_EQ(e->tytul, QString::fromUtf8(c.tytul));
        EXPECT_TRUE(e->wlaczony);

        p->wybierzZMenu(QString::fromLatin1(c.wartosc));
        // Each choice pushes a third screen onto the navigator.
        ASSERT_EQ(nav.depth(), 3);
        EXPECT_EQ(nav.top()->objectName(), QString::fromLatin1(c.ekran));
        // The navigator window is activated so that Esc reaches the focused widget.
        nav.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&nav));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(nav.depth(), 2);
        // Esc closes the opened screen and returns to the plan page.
        EXPECT_EQ(nav.top(), p);
    }
}

} // namespace

#include "viewer_page_test.moc"
