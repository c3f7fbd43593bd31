// The rooms panel and the room dialogs as a user meets them: real clicks and keys.
#include "app/rooms/oznaczenie_dialog.h"
#include "app/rooms/panel_pomieszczen_dialog.h"

#include "tests/support/qt_app.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Flat x,y list of a square's four corners, starting at (x0,y0) and going along x first.
std::vector<double> kwadrat(double x0, double y0, double bok) { return {x0, y0, x0 + bok, y0, x0 + bok, y0 + bok, x0, y0 + bok}; }

// What the panel asked the plan screen to do.
struct Plan {
    // Returned by reference, so the panel sees later changes to the list.
    QList<Pomieszczenie> lista;
    std::optional<int64_t> podswietlone;
    bool widoczne = true;
    bool wPdf = true;
    // Every callback call, logged in order, so tests can check both that a call happened and which
    // one came last.
    QList<QString> wywolania;

    // All lambdas capture this, so the Plan must outlive any panel built from the source. menu
    // calls its continuation at once, as if the menu closed immediately.
    ZrodloPanelu zrodlo()
    {
        ZrodloPanelu z;
        z.pomieszczenia = [this]() -> const QList<Pomieszczenie>& { return lista; };
        // The scale is always present here. Whether the buttons that depend on it are enabled is
        // checked by the tests themselves.
        z.skala = [] { return std::optional<double>(28.3465); };
        z.podswietlone = [this] { return podswietlone; };
        z.podswietl = [this](int64_t id) {
            podswietlone = id;
            wywolania << QStringLiteral("podswietl %1").arg(id);
        };
        z.otworzDialog = [this](int64_t id) { wywolania << QStringLiteral("dialog %1").arg(id); };
        z.menu = [this](int64_t id, QPoint, std::function<void()> po) {
            wywolania << QStringLiteral("menu %1").arg(id);
            po();
        };
        z.pokaz = [this](int64_t id) { wywolania << QStringLiteral("pokaz %1").arg(id); };
        z.wczytajJson = [this] { wywolania << QStringLiteral("wczytaj"); };
        z.zapiszJson = [this] { wywolania << QStringLiteral("zapisz"); };
        z.obrysyWidoczne = [this] { return widoczne; };
        z.obrysyPrzelacz = [this](bool w) { widoczne = w; };
        z.wPdf = [this] { return wPdf; };
        z.przelaczWPdf = [this] { wPdf = !wPdf; };
        return z;
    }
};

class Dialogi : public ::testing::Test {
protected:
    // The application object must exist before any widget is made. The three rooms are on pages 2,
    // 1 and 13, and the third has an empty name.
    void SetUp() override
    {
        ensureQtApp();
        plan.lista << Pomieszczenie(1, 2, kwadrat(0, 0, 100), QStringLiteral("0.05 Kuchnia"), 0xD32F2F)
                   << Pomieszczenie(2, 1, kwadrat(0, 0, 50), QStringLiteral("Łazienka"), 0x1565C0)
                   << Pomieszczenie(3, 13, kwadrat(0, 0, 20), QString(), 0x212121);
    }
    Plan plan;
};

TEST_F(Dialogi, PanelSearchesAndShowsWhyTheListIsEmpty)
{
    PanelPomieszczen panel(plan.zrodlo());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.size(), QSize(620, 520));
    // The title counts the rooms, and the first row is the room on page 1 (id 2), so rows are
    // ordered by page.
    EXPECT_EQ(panel.tytul()->text(), QStringLiteral("Pomieszczenia (3)"));
    EXPECT_EQ(panel.wierszy(), 3);
    EXPECT_EQ(panel.idWiersza(0), 2) << "page 1 first";
    EXPECT_FALSE(panel.findChild<QPushButton*>(QStringLiteral("importPdf"))->isEnabled());
    EXPECT_FALSE(panel.findChild<QPushButton*>(QStringLiteral("skaluj"))->isEnabled());
    EXPECT_FALSE(panel.przelacznikSiatki()->isEnabled());

    // "KUCH" matching "0.05 Kuchnia" shows that search ignores case.
    QTest::keyClicks(panel.szukaj(), QStringLiteral("KUCH"));
    EXPECT_EQ(panel.wierszy(), 1);
    EXPECT_EQ(panel.idWiersza(0), 1);
    panel.szukaj()->clear();
    // "1" matches the rooms on pages 1 and 13 but not "0.05 Kuchnia", so page numbers are searched
    // as text.
    QTest::keyClicks(panel.szukaj(), QStringLiteral("1"));
    EXPECT_EQ(panel.wierszy(), 2) << "pages 1 and 13";
    panel.szukaj()->clear();
    // The trailing space stays part of the query, both for matching and in the empty-list message.
    QTest::keyClicks(panel.szukaj(), QStringLiteral("sala "));
    EXPECT_EQ(panel.wierszy(), 0);
    EXPECT_TRUE(panel.pusto()->isVisible());
    EXPECT_EQ(panel.pusto()->text(), QStringLiteral("Nic nie pasuje do „sala ”"));
    panel.szukaj()->clear();
    EXPECT_TRUE(panel.lista()->isVisible());

    // With no rooms, the title drops the count and the message explains that there are no
    // outlines, instead of naming a query.
    Plan pusty;
    PanelPomieszczen bez(pusty.zrodlo());
    bez.show();
    EXPECT_EQ(bez.tytul()->text(), QStringLiteral("Pomieszczenia"));
    EXPECT_TRUE(bez.pusto()->text().startsWith(QStringLiteral("Brak obrysów.\n")));
}

TEST_F(Dialogi, PanelSwitchesStoreAndRetellTheirState)
{
    PanelPomieszczen panel(plan.zrodlo());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Finds the subtitle by comparing every label with what either subtitle function gives for the
    // switch's current state. Any label with that text counts.
    const auto podtytul = [&](QCheckBox* c) {
        // the subtitle sits in the same row, left of the switch
        for (QLabel* l : panel.findChildren<QLabel*>())
            if (l->text() == podtytulPokazObrysy(c->isChecked()) || l->text() == podtytulObrysowWPdf(c->isChecked()))
                return l->text();
        return QString();
    };
    EXPECT_TRUE(panel.przelacznikObrysow()->isChecked());
    // A real click must both call the source's toggle with the new state and leave the switch
    // showing it.
    QTest::mouseClick(panel.przelacznikObrysow(), Qt::LeftButton);
    EXPECT_FALSE(plan.widoczne);
    EXPECT_FALSE(panel.przelacznikObrysow()->isChecked());
    EXPECT_EQ(podtytul(panel.przelacznikObrysow()), QStringLiteral("plan czysty — dane i PDF bez zmian"));
    QTest::mouseClick(panel.przelacznikPdf(), Qt::LeftButton);
    EXPECT_FALSE(plan.wPdf);
    EXPECT_FALSE(panel.przelacznikPdf()->isChecked());
    bool zostajaWAplikacji = false;
    for (QLabel* l : panel.findChildren<QLabel*>())
        zostajaWAplikacji |= l->text() == QStringLiteral("zostają tylko w aplikacji");
    EXPECT_TRUE(zostajaWAplikacji);
}

TEST_F(Dialogi, PanelRowGestures)
{
    PanelPomieszczen panel(plan.zrodlo());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QWidget* vp = panel.lista()->viewport();
    // With rows ordered by page, row 1 is room id 1 (page 2), while row 2 is room id 3.
    const QPoint wiersz1 = panel.lista()->visualRect(panel.lista()->model()->index(1, 0)).center();
    QTest::mouseClick(vp, Qt::LeftButton, {}, wiersz1);
    EXPECT_EQ(plan.podswietlone, 1);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, wiersz1);
    EXPECT_TRUE(plan.wywolania.contains(QStringLiteral("dialog 1")));
    // The context menu event is sent straight to the viewport with the row's centre as its
    // position, which is how the panel is asked for the row's menu.
    QContextMenuEvent prawy(QContextMenuEvent::Mouse, wiersz1, vp->mapToGlobal(wiersz1));
    QCoreApplication::sendEvent(vp, &prawy);
    EXPECT_TRUE(plan.wywolania.contains(QStringLiteral("menu 1")));
    // the trailing button closes the panel first, then jumps
    QTest::mouseClick(vp, Qt::LeftButton, {}, panel.przyciskPokaz(2).center());
    EXPECT_FALSE(panel.isVisible());
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(plan.wywolania.last(), QStringLiteral("pokaz 3"));
}

TEST_F(Dialogi, DesignationChipsReplaceTheTextAndEnterSaves)
{
    bool sprawdzone = false;
    // zapytajOOznaczenie runs a modal loop and blocks, so the checks run from a zero-delay timer
    // inside that loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<OznaczenieDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Oznaczenie pomieszczenia"));
        EXPECT_EQ(d->width(), 420);
        EXPECT_EQ(d->focusWidget(), d->pole());
        QTest::keyClicks(d->pole(), QStringLiteral("0.05 "));
        QPushButton* salon = nullptr;
        QPushButton* ostatni = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
            // Chips are told apart by their parent's object name: "nazwy" for the fixed names and
            // "ostatnie" for the recent list passed in.
            if (b->text() == QStringLiteral("Salon") && b->parentWidget()->objectName() == QStringLiteral("nazwy"))
                salon = b;
            if (b->text() == QStringLiteral("P7") && b->parentWidget()->objectName() == QStringLiteral("ostatnie"))
                ostatni = b;
        }
        ASSERT_NE(salon, nullptr);
        ASSERT_NE(ostatni, nullptr);
        QTest::mouseClick(salon, Qt::LeftButton);
        // A chip replaces the typed text instead of adding to it, and the dialog stays open.
        EXPECT_EQ(d->pole()->text(), QStringLiteral("Salon")) << "replaced, not appended";
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(ostatni, Qt::LeftButton);
        EXPECT_EQ(d->pole()->text(), QStringLiteral("P7"));
        // Return accepts the dialog, and the field's text becomes the answer.
        QTest::keyClick(d->pole(), Qt::Key_Return);
        sprawdzone = true;
    });
    EXPECT_EQ(zapytajOOznaczenie(nullptr, {QStringLiteral("P7"), QStringLiteral("P3")}, 0x1565C0), QStringLiteral("P7"));
    EXPECT_TRUE(sprawdzone);
    // The fixed name list has 23 entries.
    EXPECT_EQ(nazwyPomieszczen().size(), 23);

    // Closing the dialog without accepting makes the call return nullopt.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(zapytajOOznaczenie(nullptr, {}, 0x1565C0), std::nullopt) << "cancelled";
}

// A stored recent list longer than twelve, with repeats, shows as twelve distinct chips.
TEST_F(Dialogi, DesignationRecentListShowsTwelveWithoutRepeats)
{
    QStringList zapisane;
    // P1 to P15, each stored twice in a row: 30 entries.
    for (int i = 1; i <= 15; ++i)
        zapisane << QStringLiteral("P%1").arg(i) << QStringLiteral("P%1").arg(i);
    QStringList chipy;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<OznaczenieDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->parentWidget()->objectName() == QStringLiteral("ostatnie"))
                chipy << b->text();
        d->close();
    });
    EXPECT_EQ(zapytajOOznaczenie(nullptr, zapisane, 0x1565C0), std::nullopt);
    // The first twelve distinct values are kept in their stored order.
    ASSERT_EQ(chipy.size(), 12);
    EXPECT_EQ(chipy.first(), QStringLiteral("P1"));
    EXPECT_EQ(chipy.last(), QStringLiteral("P12"));
    EXPECT_EQ(QSet<QString>(chipy.cbegin(), chipy.cend()).size(), 12);
}

TEST_F(Dialogi, RoomDialogPicksColourAndDeletesWithoutAsking)
{
    // The arguments are a designation, a display name, an info line, a notes count of 2 and a
    // colour.
    PomieszczenieDialog d(QStringLiteral("Kuchnia"), QStringLiteral("Kuchnia"), QStringLiteral("strona 1 · 4 wierzchołków · pole 100 pt²"), 2,
                          0x1565C0);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Pomieszczenie: Kuchnia"));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("notatek"))->text(), QStringLiteral("Notatek w środku: 2"));
    // Swatch 5 sets the colour returned by kolor().
    QTest::mouseClick(d.probka(5), Qt::LeftButton);
    EXPECT_EQ(d.kolor(), 0x6A1B9A);
    // Surrounding spaces are trimmed from the saved designation.
    d.pole()->setText(QStringLiteral("  Spiżarnia "));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("zapisz")), Qt::LeftButton);
    EXPECT_EQ(d.wybor(), PomieszczenieDialog::Wybor::Zapisz);
    EXPECT_EQ(d.oznaczenie(), QStringLiteral("Spiżarnia"));

    PomieszczenieDialog u(QStringLiteral("A"), QStringLiteral("A"), {}, 0, 0xD32F2F);
    u.show();
    // The delete button finishes the dialog as accepted with Usun chosen, without a further
    // confirmation.
    QTest::mouseClick(u.findChild<QPushButton*>(QStringLiteral("usun")), Qt::LeftButton);
    EXPECT_EQ(u.wybor(), PomieszczenieDialog::Wybor::Usun);
    EXPECT_EQ(u.result(), QDialog::Accepted) << "no second question";

    // The text names the room and its page, and says how many notes stay on the plan unassigned.
    EXPECT_EQ(tekstPotwierdzeniaUsuniecia(QStringLiteral("A"), 3, 1),
              QStringLiteral("„A” ze strony 3.\n\nNotatek w środku: 1 — pozostaną na planie, tylko bez przypisania do pomieszczenia."));
    // The confirmation box is modal, so it is answered from a timer. Its "usun" button makes
    // potwierdzUsuniecie return true.
    QTimer::singleShot(0, [] {
        auto* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Usunąć pomieszczenie?"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("usun")), Qt::LeftButton);
    });
    EXPECT_TRUE(potwierdzUsuniecie(nullptr, QStringLiteral("A"), 3, 1));
}

} // namespace
