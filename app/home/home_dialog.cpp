/*
 * Builds two self-deleting, window-modal dialogs of the plan list: a warning that another device
 * holds a plan's lock, and a choice of where plans come from. Both use one bold-title helper. Each
 * returns at once and gives the user's answer through the callback passed in.
 */
#include "app/home/home_dialog.h"

#include "app/home/plan_lista.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace {
// Sets the window title and returns a bold label at 1.2 times the font size; the caller adds it to
// the layout.
QLabel* tytulDialogu(QDialog* d, const QString& tekst)
{
    d->setWindowTitle(tekst);
    auto* t = new QLabel(tekst, d);
    t->setObjectName(QStringLiteral("tytul"));
    QFont f = t->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    t->setFont(f);
    return t;
}
} // namespace

QDialog* pokazDialogBlokady(QWidget* rodzic, const LockOwner& wlasciciel, std::function<void(bool wymus)> wynik)
{
    auto* d = new QDialog(rodzic);
    d->setObjectName(QStringLiteral("dialogBlokady"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(d);
    v->addWidget(tytulDialogu(d, QStringLiteral("Plan edytowany na innym urządzeniu")));
    auto* tekst = new QLabel(tekstDialoguBlokady(wlasciciel), d);
    tekst->setObjectName(QStringLiteral("tekst"));
    tekst->setWordWrap(true);
    v->addWidget(tekst);
    auto* pole = new QDialogButtonBox(d);
    auto* zamknij = pole->addButton(QStringLiteral("Zamknij"), QDialogButtonBox::RejectRole);
    auto* wymus = pole->addButton(QStringLiteral("Wymuś otwarcie"), QDialogButtonBox::AcceptRole);
    // Enter must never take another device's plan: forcing needs a deliberate click.
    wymus->setAutoDefault(false);
    // Closing is the default button and holds focus, so Enter or Space closes the dialog.
    zamknij->setDefault(true);
    zamknij->setFocus();
    QObject::connect(pole, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(pole, &QDialogButtonBox::rejected, d, &QDialog::reject);
    v->addWidget(pole);
    // The answer is given once, whichever way the dialog ends.
    auto odpowiedz = std::make_shared<std::function<void(bool)>>(std::move(wynik));
    // finished is emitted for accept, reject, Escape and the window's close button; only accept
    // gives true. std::exchange empties the function, so a second emission calls nothing.
    QObject::connect(d, &QDialog::finished, d, [odpowiedz](int r) {
        if (auto f = std::exchange(*odpowiedz, {}))
            f(r == QDialog::Accepted);
    });
    d->open();
    return d;
}

QDialog* pokazWyborZrodla(QWidget* rodzic, std::function<void()> folderLokalny)
{
    auto* d = new QDialog(rodzic);
    d->setObjectName(QStringLiteral("dialogZrodla"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(d);
    v->addWidget(tytulDialogu(d, QStringLiteral("Skąd plany?")));
    auto* opcja = new QPushButton(d->style()->standardIcon(QStyle::SP_DirIcon),
                                  QStringLiteral("Folder w urządzeniu (notatki obok PDF)"), d);
    opcja->setObjectName(QStringLiteral("folderLokalny"));
    opcja->setFlat(true);
    v->addWidget(opcja);
    // Accepting closes the dialog before the callback runs; dismissing it any other way never
    // calls folderLokalny.
    QObject::connect(opcja, &QPushButton::clicked, d, [d, folderLokalny] {
        d->accept();
        if (folderLokalny)
            folderLokalny();
    });
    d->open();
    return d;
}
