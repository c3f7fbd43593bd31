// The about page headless: what it shows, the keyboard, and the way back.
#include "app/help/licencje.h"
#include "app/help/licencje_ekran.h"
#include "engine/navigator.h"
#include "tests/support/qt_app.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class StronaLicencji : public ::testing::Test {
protected:
    void SetUp() override
    {
        poprzedni = new QWidget;
        nav.setRoot(poprzedni);
        nav.resize(1366, 768);
        nav.show();
        strona = new LicencjePage;
        nav.push(strona);
        nav.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&nav));
    }
    QString etykieta(const char* nazwa) const
    {
        auto* l = strona->findChild<QLabel*>(QString::fromLatin1(nazwa));
        return l ? l->text() : QString();
    }
    // Before the navigator: a widget needs the application first.
    QApplication* app = ensureQtApp();
    engine::Navigator nav;
    QWidget* poprzedni = nullptr;
    LicencjePage* strona = nullptr;
};

TEST_F(StronaLicencji, NazwaWersjaNotaIWszystkieTekstyLicencji)
{
    EXPECT_EQ(etykieta("tytul"), QStringLiteral("Licencje"));
    EXPECT_EQ(etykieta("nazwa"), QStringLiteral("Kelvaro"));
    EXPECT_EQ(etykieta("wersja"), QStringLiteral("Wersja programu: 2026.11.031"));
    EXPECT_EQ(etykieta("nota"), notaPrawna());
    EXPECT_TRUE(notaPrawna().startsWith(QStringLiteral("© ")));

    const auto& l = licencje();
    ASSERT_EQ(strona->lista()->count(), l.size());
    for (int i = 0; i < l.size(); ++i) {
        strona->lista()->setCurrentRow(i);
        EXPECT_TRUE(strona->lista()->item(i)->text().startsWith(l[i].biblioteka)) << i;
        EXPECT_TRUE(strona->lista()->item(i)->text().contains(l[i].licencja)) << i;
        EXPECT_EQ(strona->tekst()->toPlainText(), tekstLicencji(l[i])) << l[i].pakiet.toStdString();
    }
}

TEST_F(StronaLicencji, StrzalkiPrzechodzaPoLiscieAEscWraca)
{
    // The list has the keyboard as the page opens; Down shows the next licence.
    EXPECT_EQ(QApplication::focusWidget(), strona->lista());
    EXPECT_EQ(strona->lista()->currentRow(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(strona->lista()->currentRow(), 1);
    EXPECT_EQ(strona->tekst()->toPlainText(), tekstLicencji(licencje().at(1)));

    // Esc from the text, too, goes back to the screen the page was opened from.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), strona->tekst());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.top(), poprzedni);
}

TEST_F(StronaLicencji, AltWLewoWraca)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.top(), poprzedni);
}

} // namespace
