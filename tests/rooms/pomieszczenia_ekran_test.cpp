// Rooms on the real plan screen with the mouse: drawing, naming, dragging a corner, undo, the
// room menu and dialogs, and the rooms panel from the main menu; checked in the plan file and
// the workbook written beside the PDF.

#include "app/diag/komunikaty.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "app/reports/pisarz_skoroszytu.h"
#include "app/rooms/oznaczenie_dialog.h"
#include "app/rooms/pomieszczenia_ekran.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/pomiary_ekran.h"
#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"
#include "tests/reports/xlsx_czytnik.h"
#include "tests/support/okna_testowe.h"
#include "tests/support/qt_app.h"
#include "tests/viewer/pdf_testowy.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Blokada : public BlokadaPlanu {
public:
    std::optional<QString> innyPosiadacz() override { return std::nullopt; }
    void zwolnij() override {}
};

// The entry of the room menu that is open now.
bool wybierzZMenu(const QString& wartosc)
{
    QMenu* m = nullptr;
    if (!QTest::qWaitFor([&] { return (m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 5000))
        return false;
    for (QAction* a : m->actions())
        if (a->data().toString() == wartosc) {
            a->trigger();
            return true;
        }
    return false;
}

class EkranPomieszczen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        QCoreApplication::setOrganizationName(QStringLiteral("KelvaroTest"));
        QCoreApplication::setApplicationName(QStringLiteral("pomieszczenia_ekran_test"));
        QSettings().clear();
        pdf = dir.filePath(QStringLiteral("Parter.pdf"));
        StronaTestowa s;
        s.media = QRectF(0, 0, 400, 300);
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdfTestowy({s, s}));
    }
    void otworz()
    {
        UslugiPlanu u;
        u.pisarze.push_back(std::make_shared<PisarzSkoroszytu>(false));
        p = std::make_unique<ViewerPage>(pdf, std::make_unique<Blokada>(), std::move(u));
        p->resize(1200, 800);
        p->show();
        p->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return p->stan().wczytany() && p->widok().gotowy(); }, 20000));
        p->stan().ustawCzasyDlaTestow(12000, 50);
        p->stan().sesja().ustawOpoznienie(50);
    }
    void TearDown() override
    {
        // The screen's state finishes its closing writes after the screen has gone.
        if (!p)
            return;
        QPointer<ViewerPageState> stan(&p->stan());
        p.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return stan.isNull(); }, 20000));
    }
    WidokStron& w() { return p->widok(); }
    QWidget* vp() { return w().viewport(); }
    PomieszczeniaEkranu& t() { return p->pomieszczenia(); }
    const QList<Pomieszczenie>& pokoje() { return p->stan().plan()->dane.pomieszczenia; }
    QPoint naWidok(double x, double y, int strona = 1)
    {
        const QPointF l = w().prostokatyStron()[strona - 1].topLeft() + w().ukladStrony(strona).naEkran({x, y});
        return (l - w().pozycja()).toPoint();
    }
    void klik(double x, double y, int strona = 1) { QTest::mouseClick(vp(), Qt::LeftButton, {}, naWidok(x, y, strona)); }
    void prawyKlik(double x, double y)
    {
        const QPoint v = naWidok(x, y);
        QContextMenuEvent e(QContextMenuEvent::Mouse, v, vp()->mapToGlobal(v));
        QApplication::sendEvent(vp(), &e);
    }
    void przeciagnij(QPointF od, QPointF doP)
    {
        const QPoint a = naWidok(od.x(), od.y()), b = naWidok(doP.x(), doP.y());
        QTest::mousePress(vp(), Qt::LeftButton, {}, a);
        for (int k = 1; k <= 4; ++k)
            QTest::mouseMove(vp(), a + (b - a) * k / 4);
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, b);
    }
    QString komunikat() { return pasekKomunikatu(p.get())->tekst(); }
    // Ctrl+Z and Ctrl+Shift+Z on the plan screen, active again after menus and dialogs.
    void klawisz(Qt::KeyboardModifiers m)
    {
        p->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
        QTest::keyClick(p.get(), Qt::Key_Z, m);
    }
    bool poZapisie()
    {
        SesjaPlanu& s = p->stan().sesja();
        return QTest::qWaitFor([&] { return !s.brudny() && s.lancuchPusty(); }, 20000);
    }
    // Draws the outline corner by corner and names it in the designation dialog.
    void narysuj(const std::vector<QPointF>& rogi, const QString& nazwa)
    {
        const qsizetype przed = pokoje().size();
        for (const QPointF& r : rogi)
            klik(r.x(), r.y());
        gdyPokaze<OznaczenieDialog>([nazwa](OznaczenieDialog* d) {
            // A standard name by its chip, anything else typed.
            if (QPushButton* chip = nazwyPomieszczen().contains(nazwa) ? przycisk(d, nazwa) : nullptr)
                QTest::mouseClick(chip, Qt::LeftButton);
            else
                QTest::keyClicks(d->pole(), nazwa);
            QTest::mouseClick(przycisk(d, QStringLiteral("Zapisz")), Qt::LeftButton);
        });
        klik(rogi[0].x() + 1, rogi[0].y() + 1);  // a pixel or two off the first corner closes
        ASSERT_TRUE(QTest::qWaitFor([&] { return pokoje().size() == przed + 1; }, 5000));
    }
    void wlaczTryb()
    {
        QTest::mouseClick(p->pasek().pomieszczenia, Qt::LeftButton);
        ASSERT_TRUE(p->stan().tryby.trybPomieszczen);
    }

    QTemporaryDir dir;
    QString pdf;
    std::unique_ptr<ViewerPage> p;
};

void blisko(const Wspolrzedne& pts, const Wspolrzedne& oczekiwane, double tol)
{
    ASSERT_EQ(pts.size(), oczekiwane.size());
    for (size_t i = 0; i < pts.size(); ++i)
        EXPECT_NEAR(pts[i], oczekiwane[i], tol) << i;
}

TEST_F(EkranPomieszczen, DrawNameDragAndFindItInThePlanFileAndTheWorkbook)
{
    otworz();
    // 50 pt a metre: the 150 x 100 pt room is 3 x 2 m.
    p->stan().sesja().wykonaj(ustawSkale(50.0));
    wlaczTryb();
    EXPECT_EQ(komunikat(), QStringLiteral("Pomieszczenia WŁĄCZONE - dotykaj narożników pomieszczenia, pierwszy punkt zamyka obrys"));
    const double tol = 1.0 / w().zoom();

    klik(100, 150);
    EXPECT_EQ(komunikat(), QStringLiteral("Obrys: dotykaj kolejnych narożników. Dotknij pierwszego punktu, żeby zamknąć obrys"));
    auto* pasekObrysu = p->findChild<QFrame*>(QStringLiteral("pasekObrysu"));
    ASSERT_TRUE(pasekObrysu);
    EXPECT_TRUE(pasekObrysu->isVisible());
    EXPECT_EQ(p->findChild<QLabel*>(QStringLiteral("pasekObrysuTekst"))->text(),
              QStringLiteral("Obrys: 1 punkt · strona 1 · dotknij pierwszego punktu, aby zamknąć"));
    EXPECT_FALSE(p->findChild<QPushButton*>(QStringLiteral("zamknijObrys"))->isEnabled());
    // The mouse preview follows the pointer without a button.
    QTest::mouseMove(vp(), naWidok(250, 150));
    ASSERT_TRUE(t().edycja().hover());
    EXPECT_NEAR(t().edycja().hover()->punkt.x, 250, tol);
    // The plan did not pan under the clicks.
    const QPointF pozycja = w().pozycja();

    p->findChild<QPushButton*>(QStringLiteral("anulujObrys"))->click();
    EXPECT_FALSE(pasekObrysu->isVisible());
    narysuj({{100, 150}, {250, 150}, {250, 250}, {100, 250}}, QStringLiteral("0.05 Kuchnia"));
    EXPECT_EQ(w().pozycja(), pozycja);
    ASSERT_EQ(pokoje().size(), 1);
    const Pomieszczenie pokoj = pokoje()[0];
    EXPECT_EQ(pokoj.id, 1);
    EXPECT_EQ(pokoj.page, 1);
    EXPECT_EQ(pokoj.oznaczenie, QStringLiteral("0.05 Kuchnia"));
    EXPECT_EQ(pokoj.rgb, 0x1565C0);
    blisko(pokoj.pts, {100, 150, 250, 150, 250, 250, 100, 250}, tol);
    EXPECT_TRUE(komunikat().startsWith(QStringLiteral("Pomieszczenie „0.05 Kuchnia” zapisane (")));
    EXPECT_FALSE(pasekObrysu->isVisible());
    EXPECT_EQ(QSettings().value(QStringLiteral("pomieszczenie_oznaczenia")).toStringList(), QStringList{"0.05 Kuchnia"});

    // Right click inside: the room menu; its vertex editing; a corner dragged.
    prawyKlik(170, 200);
    ASSERT_TRUE(wybierzZMenu(QStringLiteral("wierz")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return t().edycja().edytowane() == 1; }, 5000));
    EXPECT_TRUE(p->findChild<QFrame*>(QStringLiteral("pasekWierzcholkow"))->isVisible());
    const Wspolrzedne przedEdycja = pokoje()[0].pts;
    przeciagnij({pokoj.pts[4], pokoj.pts[5]}, {300, 270});
    blisko(pokoje()[0].pts, {100, 150, 250, 150, 300, 270, 100, 250}, 2 * tol);
    EXPECT_EQ(w().pozycja(), pozycja) << "the drag moved the corner, not the plan";
    p->findChild<QPushButton*>(QStringLiteral("gotowe"))->click();
    EXPECT_FALSE(t().edycja().edytowane());
    ASSERT_TRUE(poZapisie());

    // On disk: the plan JSON and the workbook's rooms sheet, with the area in m².
    const Wspolrzedne poEdycji = pokoje()[0].pts;
    const QList<Pomieszczenie> zPliku = loadPlanPomieszczenia(pdf);
    ASSERT_EQ(zPliku.size(), 1);
    EXPECT_EQ(zPliku[0].pts, poEdycji);
    EXPECT_EQ(zPliku[0].oznaczenie, QStringLiteral("0.05 Kuchnia"));
    const auto arkusze = czytajPlikXlsx(notesXlsx(pdf));
    ASSERT_TRUE(arkusze);
    const ArkuszXlsx& a = arkusze->at(QStringLiteral("Pomieszczenia"));
    EXPECT_EQ(a.komorki.at(QStringLiteral("A2")).wartosc, QStringLiteral("0.05 Kuchnia"));
    EXPECT_EQ(a.komorki.at(QStringLiteral("D1")).wartosc, QStringLiteral("Pole (m²)"));
    const double m2 = poleWielokata(poEdycji) / (50.0 * 50.0);
    EXPECT_GT(m2, 6.5) << "the dragged corner made the room larger than 3 x 2 m";
    EXPECT_NEAR(a.komorki.at(QStringLiteral("D2")).wartosc.toDouble(), m2, 0.006);

    // Ctrl+Z takes the drag back, Ctrl+Shift+Z brings it again; both reach the file.
    klawisz(Qt::ControlModifier);
    EXPECT_EQ(pokoje()[0].pts, przedEdycja);
    ASSERT_TRUE(poZapisie());
    EXPECT_EQ(loadPlanPomieszczenia(pdf)[0].pts, przedEdycja);
    klawisz(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pokoje()[0].pts, poEdycji);

    // "Cofnij zmiany" after drags and an added corner puts back the outline of the start exactly.
    t().wybierzZMenu(1, QStringLiteral("wierz"));
    przeciagnij({poEdycji[0], poEdycji[1]}, {60, 120});
    p->findChild<QPushButton*>(QStringLiteral("przelaczDodawanie"))->click();
    klik(275.5, 210);
    EXPECT_EQ(pokoje()[0].liczbaWierzcholkow(), 5);
    EXPECT_TRUE(komunikat().startsWith(QStringLiteral("Wierzchołek dodany: 4 → 5.")));
    p->findChild<QPushButton*>(QStringLiteral("cofnijZmiany"))->click();
    EXPECT_EQ(pokoje()[0].pts, poEdycji);
    EXPECT_EQ(komunikat(), QStringLiteral("Zmiany wierzchołków cofnięte"));
    ASSERT_TRUE(poZapisie());
    EXPECT_EQ(loadPlanPomieszczenia(pdf)[0].pts, poEdycji);
}

TEST_F(EkranPomieszczen, OutlineRefusalsEscAndTheRoomsDialogsFromTheScreen)
{
    otworz();
    wlaczTryb();
    narysuj({{100, 150}, {250, 150}, {250, 250}, {100, 250}}, QStringLiteral("Biuro"));

    // Drawing on page 1, a tap on page 2 is refused; Esc drops the outline and stays on the plan.
    klik(50, 100);
    w().przejdzDoStrony(2);
    klik(100, 150, 2);
    EXPECT_EQ(komunikat(), QStringLiteral("Obrys rysujesz na stronie 1 — zamknij go albo anuluj, zanim przejdziesz na inną stronę"));
    EXPECT_EQ(t().edycja().obrys().size(), 1u);
    QTest::keyClick(vp(), Qt::Key_Escape);
    EXPECT_TRUE(t().edycja().obrys().empty());
    EXPECT_EQ(komunikat(), QStringLiteral("Rysowanie obrysu anulowane"));
    w().przejdzDoStrony(1);

    // A tap a few pixels off a wall opens the room's dialog: a new colour and name are saved.
    gdyPokaze<PomieszczenieDialog>([](PomieszczenieDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Pomieszczenie: Biuro"));
        d->pole()->setText(QStringLiteral(" 1.02 Biuro "));
        d->probka(3)->click();
        QTest::mouseClick(przycisk(d, QStringLiteral("Zapisz")), Qt::LeftButton);
    });
    klik(170, 150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pokoje()[0].oznaczenie == QStringLiteral("1.02 Biuro"); }, 5000));
    EXPECT_EQ(pokoje()[0].rgb, 0x2E7D32);
    EXPECT_EQ(komunikat(), QStringLiteral("Pomieszczenie zapisane jako „1.02 Biuro”"));
    EXPECT_TRUE(t().edycja().obrys().empty()) << "the tap opened the room, it started no outline";

    // The menu's delete asks first; "Anuluj" keeps the room.
    gdyPokaze<QDialog>([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Usunąć pomieszczenie?"));
        QTest::mouseClick(przycisk(d, QStringLiteral("Anuluj")), Qt::LeftButton);
    });
    prawyKlik(170, 200);
    ASSERT_TRUE(wybierzZMenu(QStringLiteral("usun")));
    QTest::qWait(100);
    EXPECT_EQ(pokoje().size(), 1);

    // The room dialog's "Usuń" deletes at once, without a second question.
    gdyPokaze<PomieszczenieDialog>([](PomieszczenieDialog* d) {
        QTest::mouseClick(przycisk(d, QStringLiteral("Usuń")), Qt::LeftButton);
    });
    klik(170, 150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pokoje().isEmpty(); }, 5000));
    EXPECT_EQ(komunikat(), QStringLiteral("Pomieszczenie „1.02 Biuro” usunięte"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Undo brings it back in place.
    klawisz(Qt::ControlModifier);
    ASSERT_EQ(pokoje().size(), 1);
    EXPECT_EQ(pokoje()[0].oznaczenie, QStringLiteral("1.02 Biuro"));

    // Leaving the room mode keeps an outline in progress and its bar; taps no longer add corners,
    // and Esc still drops it.
    klik(50, 100);
    QTest::qWait(600);  // past the bar's tap guard
    QTest::mouseClick(p->pasek().pomieszczenia, Qt::LeftButton);
    ASSERT_FALSE(p->stan().tryby.trybPomieszczen);
    EXPECT_EQ(komunikat(), QStringLiteral("Pomieszczenia wyłączone"));
    EXPECT_TRUE(p->findChild<QFrame*>(QStringLiteral("pasekObrysu"))->isVisible());
    klik(60, 120);
    EXPECT_EQ(t().edycja().obrys().size(), 1u);
    QTest::keyClick(vp(), Qt::Key_Escape);
    EXPECT_TRUE(t().edycja().obrys().empty());
    EXPECT_FALSE(p->findChild<QFrame*>(QStringLiteral("pasekObrysu"))->isVisible());
}

TEST_F(EkranPomieszczen, PanelFromTheMainMenuSearchesSwitchesAndJumps)
{
    otworz();
    EXPECT_EQ(p->wpisyMenu()[5].drugaLinia, QStringLiteral("brak obrysów — lista, import z PDF-a"));
    EXPECT_TRUE(p->wpisyMenu()[5].wlaczony);
    wlaczTryb();
    narysuj({{100, 150}, {250, 150}, {250, 250}, {100, 250}}, QStringLiteral("0.05 Kuchnia"));
    narysuj({{280, 150}, {380, 150}, {380, 250}}, QStringLiteral("Łazienka"));
    EXPECT_EQ(p->wpisyMenu()[5].drugaLinia, QStringLiteral("2 obrysów · lista, import i eksport"));

    p->wybierzZMenu(QStringLiteral("pomieszczenia"));
    PanelPomieszczen* panel = t().panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->size(), QSize(620, 520));
    EXPECT_EQ(panel->tytul()->text(), QStringLiteral("Pomieszczenia (2)"));
    EXPECT_EQ(panel->wierszy(), 2);
    // The pen's scale pick and the import from the drawing are offered from the panel.
    EXPECT_TRUE(panel->findChild<QPushButton*>(QStringLiteral("skaluj"))->isEnabled());
    EXPECT_TRUE(panel->findChild<QPushButton*>(QStringLiteral("importPdf"))->isEnabled());
    EXPECT_TRUE(panel->findChild<QPushButton*>(QStringLiteral("wczytajJson"))->isEnabled());
    // The light-grid row belongs to the measurement tool: it switches the grid and remembers it.
    // Without the plan's scale the grid is refused and the switch stays off.
    ASSERT_TRUE(panel->przelacznikSiatki()->isEnabled());
    ASSERT_FALSE(p->pomiary().siatkaPokazana());
    panel->przelacznikSiatki()->click();
    EXPECT_FALSE(p->pomiary().siatkaPokazana());
    EXPECT_FALSE(panel->przelacznikSiatki()->isChecked());
    EXPECT_EQ(komunikat(), QStringLiteral("Siatka wymaga skali planu — wyznacz ją w trybie obrysów"));
    p->stan().sesja().wykonaj(ustawSkale(50.0));
    for (const bool pokazana : {true, false}) {
        panel->przelacznikSiatki()->click();
        EXPECT_EQ(p->pomiary().siatkaPokazana(), pokazana);
        EXPECT_EQ(QSettings().value(QStringLiteral("siatka_swiatla_pokaz")).toBool(), pokazana);
        EXPECT_EQ(panel->przelacznikSiatki()->isChecked(), pokazana);
    }
    p->stan().cofnij();  // the scale again: the undo further down takes back the second room
    ASSERT_NE(p->stan().plan()->dane.skalaPtNaMetr, std::optional<double>(50.0));

    QTest::keyClicks(panel->szukaj(), QStringLiteral("KUCH"));
    ASSERT_EQ(panel->wierszy(), 1);
    EXPECT_EQ(panel->idWiersza(0), 1);
    panel->szukaj()->clear();
    QTest::keyClicks(panel->szukaj(), QStringLiteral("piwnica"));
    EXPECT_EQ(panel->wierszy(), 0);
    EXPECT_EQ(panel->pusto()->text(), QStringLiteral("Nic nie pasuje do „piwnica”"));
    panel->szukaj()->clear();

    // A click highlights the room on the plan.
    QTest::mouseClick(panel->lista()->viewport(), Qt::LeftButton, {}, panel->lista()->visualRect(panel->lista()->model()->index(1, 0)).center());
    EXPECT_EQ(t().edycja().podswietlone(), panel->idWiersza(1));

    // "Obrysy w pliku PDF": stored and retold; the rooms stay.
    panel->przelacznikPdf()->click();
    EXPECT_FALSE(QSettings().value(QStringLiteral("pomieszczenia_w_pdf")).toBool());
    EXPECT_FALSE(panel->przelacznikPdf()->isChecked());
    EXPECT_EQ(komunikat(), QStringLiteral("Obrysy pomieszczeń w PDF: wyłączone (zostają tylko w aplikacji)"));
    EXPECT_EQ(pokoje().size(), 2);

    // "Pokaż obrysy na planie" off drops an outline in progress; on again does not bring it back.
    panel->hide();
    klik(50, 100);
    ASSERT_EQ(t().edycja().obrys().size(), 1u);
    panel->show();
    panel->przelacznikObrysow()->click();
    EXPECT_FALSE(t().edycja().obrysyWidoczne());
    EXPECT_TRUE(t().edycja().obrys().empty());
    EXPECT_FALSE(t().edycja().podswietlone());
    EXPECT_EQ(QSettings().value(QStringLiteral("obrysy_pokaz")).toBool(), false);
    EXPECT_EQ(komunikat(), QStringLiteral("Obrysy ukryte — dane i eksport PDF bez zmian"));
    panel->przelacznikObrysow()->click();
    EXPECT_TRUE(t().edycja().obrysyWidoczne());
    EXPECT_TRUE(t().edycja().obrys().empty());
    EXPECT_EQ(QSettings().value(QStringLiteral("obrysy_pokaz")).toBool(), true);

    // The row's "Pokaż na planie" closes the panel and brings the room to the middle at twice the
    // page-width zoom.
    const double szerokosc = w().zoomDoSzerokosci(1);
    const int wiersz = panel->idWiersza(0) == 1 ? 0 : 1;
    QTest::mouseClick(panel->lista()->viewport(), Qt::LeftButton, {}, panel->przyciskPokaz(wiersz).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t().panel(); }, 5000));
    EXPECT_NEAR(w().zoom(), 2 * szerokosc, 1e-6);
    EXPECT_EQ(komunikat(), QStringLiteral("Pomieszczenie „0.05 Kuchnia” — strona 1"));
    const QPoint srodek = naWidok(175, 200);  // the corners' average
    EXPECT_NEAR(srodek.x(), vp()->width() / 2, 2);
    EXPECT_NEAR(srodek.y(), vp()->height() / 2, 2);

    // The panel rebuilds after a change made elsewhere (here: undo of the second room).
    p->wybierzZMenu(QStringLiteral("pomieszczenia"));
    panel = t().panel();
    ASSERT_TRUE(panel);
    p->stan().cofnij();
    EXPECT_EQ(panel->tytul()->text(), QStringLiteral("Pomieszczenia (1)"));
    EXPECT_EQ(panel->wierszy(), 1);
    panel->close();
}

} // namespace
