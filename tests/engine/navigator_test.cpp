/*
 * Checks the navigator's stack. The root stays at the bottom. A push makes a widget the top, and
 * Navigator::of finds the navigator from a child of that widget. A pop emits returnedTo with the
 * new top and deletes the popped widget later, so QPointer and qWaitFor watch for its deletion.
 * Popping at the root returns false.
 */
#include "engine/navigator.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using engine::Navigator;


TEST(Navigator, PushPopKeepsRootAndDeletesPopped)
{
    ensureQtApp();
    Navigator nav;
    auto* root = new QLabel("root");
    nav.setRoot(root);
    QSignalSpy returned(&nav, &Navigator::returnedTo);

    auto* second = new QLabel("second");
    auto* inner = new QLabel("inner", second);
    nav.push(second);
    EXPECT_EQ(nav.top(), second);
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(Navigator::of(inner), &nav);

    QPointer<QLabel> watch(second);
    EXPECT_TRUE(nav.pop());
    EXPECT_EQ(nav.top(), root);
    ASSERT_EQ(returned.count(), 1);
    EXPECT_EQ(returned.at(0).at(0).value<QWidget*>(), root);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 500));

    EXPECT_FALSE(nav.pop());
    EXPECT_EQ(nav.root(), root);
}
