/*
 * Builds and runs the confirmation dialog for a measurement point. For A+ the proposal is shown as
 * a large bold label and is taken as it is; otherwise it sits in an editable field a few lines
 * high, where Enter accepts the dialog. `pytajOPunktPomiaru` creates the dialog, frees it when it
 * closes, and passes the trimmed text to the callback only after the user accepts and only when
 * that text is not empty.
 */
#include "app/measure/punkt_pomiaru_dialog.h"

#include "app/model/kody.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PunktPomiaruDialog::PunktPomiaruDialog(bool aPlus, const QString& kod, int numer, const QString& proponowany,
                                       QWidget* parent)
    : QDialog(parent), proponowany_(proponowany)
{
    setObjectName(QStringLiteral("punktPomiaru"));
    auto* uklad = new QVBoxLayout(this);
    // In the A+ branch `pole_` stays null; `tekst()` and the destructor rely on that null to tell
    // the two modes apart.
    if (aPlus) {
        setWindowTitle(QStringLiteral("Dodaj A+"));
        auto* t = new QLabel(proponowany, this);
        QFont f = t->font();
        f.setPointSize(18);
        f.setBold(true);
        t->setFont(f);
        uklad->addWidget(t);
    } else {
        setWindowTitle(QStringLiteral("Punkt ") + kod + QLatin1Char('_') + fmtKodNumer(numer));
        uklad->addWidget(new QLabel(QStringLiteral("Wpis w notatce"), this));
        pole_ = new QPlainTextEdit(proponowany, this);
        pole_->setObjectName(QStringLiteral("wpis"));
        // Sized for three text lines plus 12 px, so a long entry can wrap without the dialog
        // growing.
        pole_->setFixedHeight(pole_->fontMetrics().lineSpacing() * 3 + 12);
        // The cursor starts at the end, so typing extends the proposed entry instead of replacing
        // it.
        pole_->moveCursor(QTextCursor::End);
        // The filter lets `eventFilter` see Enter before the field turns it into a newline.
        pole_->installEventFilter(this);
        uklad->addWidget(pole_);
        pole_->setFocus();
    }
    auto* przyciski = new QDialogButtonBox(this);
    anuluj_ = przyciski->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    dodaj_ = przyciski->addButton(QStringLiteral("Dodaj"), QDialogButtonBox::AcceptRole);
    dodaj_->setDefault(true);
    connect(anuluj_, &QPushButton::clicked, this, &QDialog::reject);
    connect(dodaj_, &QPushButton::clicked, this, &QDialog::accept);
    uklad->addWidget(przyciski);
}

PunktPomiaruDialog::~PunktPomiaruDialog()
{
    // The field is a child that is destroyed later, in the base destructor; removing the filter
    // first keeps its last events from reaching this dialog's `eventFilter`.
    if (pole_)
        pole_->removeEventFilter(this);
}

QString PunktPomiaruDialog::tekst() const
{
    // Without a field (A+), the proposal itself is the text; trimming means an all-blank entry
    // gives an empty string.
    return pole_ ? pole_->toPlainText().trimmed() : proponowany_.trimmed();
}

bool PunktPomiaruDialog::eventFilter(QObject* o, QEvent* e)
{
    // Enter submits the field; Shift+Enter starts a new line.
    if (o == pole_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Both the main Return key and the keypad Enter accept; with Shift held the key falls
        // through, and the field inserts its newline.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier)) {
            accept();
            // Returning true consumes the key, so no newline is left in the field.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

PunktPomiaruDialog* pytajOPunktPomiaru(QWidget* rodzic, bool aPlus, const QString& kod, int numer,
                                       const QString& proponowany, std::function<void(const QString&)> potwierdzono)
{
    auto* d = new PunktPomiaruDialog(aPlus, kod, numer, proponowany, rodzic);
    // The dialog frees itself after it closes, so the returned pointer is only usable while it is
    // open.
    d->setAttribute(Qt::WA_DeleteOnClose);
    // Reads the text when the dialog is accepted; an empty result, such as a field of spaces, does
    // not call `potwierdzono`.
    QObject::connect(d, &QDialog::accepted, d, [d, potwierdzono = std::move(potwierdzono)] {
        const QString t = d->tekst();
        if (!t.isEmpty() && potwierdzono)
            potwierdzono(t);
    });
    // `open()` shows the dialog window-modal and returns at once; the result arrives only through
    // the `accepted` connection.
    d->open();
    return d;
}
