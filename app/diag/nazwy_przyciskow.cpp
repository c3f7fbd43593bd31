/*
 * An application-wide event filter names wordless buttons after their tooltip, on polish and on
 * every tooltip change. wlaczNazwyPrzyciskow installs it once, recognising an existing filter by
 * its object name, and then sweeps the buttons that already exist. A dynamic property marks names
 * that came from a tooltip, so only those are replaced when the tooltip changes.
 */
#include "app/diag/nazwy_przyciskow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace {

constexpr char kNazwaZPodpowiedzi[] = "kelvaroNazwaZPodpowiedzi";

void nadajNazwe(QAbstractButton& b)
{
    if (!przyciskBezSlow(b))
        return;
    // A name given by hand is left alone; one taken from an earlier hint follows the new hint.
    if (!b.accessibleName().isEmpty() && !b.property(kNazwaZPodpowiedzi).toBool())
        return;
    b.setAccessibleName(b.toolTip());
    b.setProperty(kNazwaZPodpowiedzi, true);
}

class NazwyPrzyciskow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::ToolTipChange || e->type() == QEvent::Polish) {
            if (auto* b = qobject_cast<QAbstractButton*>(o))
                nadajNazwe(*b);
        }
        // Returning false lets every event continue to the button itself.
        return false;
    }
};

} // namespace

bool przyciskBezSlow(const QAbstractButton& b)
{
    const QString t = b.text();
    // Empty text counts as wordless, as do "⋮" or "✕"; "OK" or "1" does not.
    return std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

void wlaczNazwyPrzyciskow()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    static const QString kNazwa = QStringLiteral("nazwyPrzyciskow");
    if (!app || app->findChild<QObject*>(kNazwa, Qt::FindDirectChildrenOnly))
        return;
    auto* filtr = new NazwyPrzyciskow(app);
    filtr->setObjectName(kNazwa);
    app->installEventFilter(filtr);
    // Buttons made before now.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            nadajNazwe(*b);
}
