/*
 * Shows what the program knows about the meter as a list of text lines, each in a selectable,
 * word-wrapped label, with a single "Zamknij" button that accepts the dialog. `linie()` reads the
 * lines back from those labels in display order. `pokazDiagnostykeMiernika` first asks the meter
 * for its ports asynchronously and builds the lines only when that answer arrives, from the
 * meter's channel state, the ports, its connection flag and its text.
 */
#include "app/measure/diagnostyka_miernika_dialog.h"

#include "app/measure/sonel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

DiagnostykaMiernikaDialog::DiagnostykaMiernikaDialog(const QStringList& linie, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("diagnostykaMiernika"));
    setWindowTitle(QStringLiteral("Diagnostyka miernika"));
    auto* uklad = new QVBoxLayout(this);
    for (const QString& l : linie) {
        auto* e = new QLabel(l, this);
        e->setTextInteractionFlags(Qt::TextSelectableByMouse);
        e->setWordWrap(true);
        uklad->addWidget(e);
        etykiety_ << e;
    }
    auto* przyciski = new QDialogButtonBox(this);
    auto* zamknij = przyciski->addButton(QStringLiteral("Zamknij"), QDialogButtonBox::AcceptRole);
    zamknij->setObjectName(QStringLiteral("zamknij"));
    connect(zamknij, &QPushButton::clicked, this, &QDialog::accept);
    uklad->addWidget(przyciski);
}

// Returns the label texts in the order the constructor added them, so it gives back the list the
// dialog was built from.
QStringList DiagnostykaMiernikaDialog::linie() const
{
    QStringList l;
    for (const QLabel* e : etykiety_)
        l << e->text();
    return l;
}

void pokazDiagnostykeMiernika(QWidget* rodzic, SonelMiernik& miernik)
{
    // The port answer can arrive after the parent window or the meter is gone; the guarded
    // pointers make the callback return instead of touching freed objects.
    QPointer<QWidget> r(rodzic);
    QPointer<SonelMiernik> m(&miernik);
    miernik.porty([r, m](const QStringList& porty) {
        if (!r || !m)
            return;
        auto* d = new DiagnostykaMiernikaDialog(
            linieDiagnostykiMiernika(m->kanalNiedostepny(), porty, m->podlaczony(), m->tekst()), r);
        // Nothing else holds the heap dialog, so it deletes itself on close; `open()` shows it
        // window-modal and returns at once.
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->open();
    });
}
