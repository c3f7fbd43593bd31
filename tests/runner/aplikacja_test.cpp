// Exceptions that escape an event handler reach the application's hook and the program goes on.
#include "runner/aplikacja.h"

#include "host_app.h"

#include "engine/uncaught.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QEvent>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Declared inside the anonymous namespace, so the type name handed to the hook carries the
// "(anonymous namespace)::" prefix.
struct PlanError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Throws : public QObject {
public:
    int handled = 0;
    // The first user event type throws a std::exception subclass, the next throws a plain int, and
    // every other event is counted as handled.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw PlanError("uszkodzony plan");
        if (e->type() == QEvent::User + 1)
            throw 7;
        ++handled;
        return true;
    }
};

TEST(AplikacjaKelvaro, EscapedExceptionsGoToTheUncaughtHook)
{
    runner_test::hostApp();
    std::vector<std::pair<QString, QString>> seen;
    // The hook receives a type label and the message text; it is cleared again after delivery so
    // it does not outlive the captured vector.
    engine::setUncaughtHandler([&](const QString& typ, const QString& tresc) { seen.emplace_back(typ, tresc); });
    Throws target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(static_cast<QEvent::Type>(QEvent::User + 1)));
    QCoreApplication::postEvent(&target, new QEvent(static_cast<QEvent::Type>(QEvent::User + 2)));
    // All three posted events are delivered in this one call, so the third is reached only if the
    // program carries on after each exception.
    QCoreApplication::sendPostedEvents(&target);
    engine::setUncaughtHandler({});

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, QStringLiteral("(anonymous namespace)::PlanError w obsłudze zdarzenia"));
    EXPECT_EQ(seen[0].second, QStringLiteral("uszkodzony plan"));
    // A thrown int has no std::exception type, so it is reported under the unknown-type label.
    EXPECT_EQ(seen[1].first, QStringLiteral("nieznany typ w obsłudze zdarzenia"));
    EXPECT_EQ(target.handled, 1) << "the event after the failures is still delivered";
}

// Relies on hostApp() having installed Polish translations for Qt's own widgets and dialog
// strings.
TEST(AplikacjaKelvaro, QtsOwnDialogsSpeakPolish)
{
    runner_test::hostApp();
    QDialogButtonBox przyciski(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(przyciski.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(przyciski.button(QDialogButtonBox::Open)->text(), QStringLiteral("Otwórz"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("Nazwa &pliku:"));
}

} // namespace
