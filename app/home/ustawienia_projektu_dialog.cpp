/*
 * Builds the project data dialog from the kPola table and connects the plan list's edit action to
 * it. Each table row becomes a labelled editor, filled through a member pointer, along with a
 * matching reader closure. On "Zapisz" the readers assemble a new UstawieniaProjektu from the
 * editors and pass it on. edytujUstawienia starts the dialog from the current data, or from
 * blanks, and reports whether the state managed to save the result.
 */
#include "app/home/ustawienia_projektu_dialog.h"

#include "app/diag/komunikaty.h"
#include "app/home/home_ekran.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {
// etykieta is the UTF-8 label, nazwa the editor's object name, pole the member that is read and
// written, and wieleLinii picks a multi-line editor.
struct PoleDialogu {
    const char* etykieta;
    const char* nazwa;
    QString UstawieniaProjektu::*pole;
    bool wieleLinii;
};
// The dialog's order: number before name.
const PoleDialogu kPola[] = {
    {"Numer projektu", "numerProjektu", &UstawieniaProjektu::numerProjektu, false},
    {"Nazwa projektu", "nazwaProjektu", &UstawieniaProjektu::nazwaProjektu, false},
    {"Wykonawca", "wykonawca", &UstawieniaProjektu::wykonawca, true},
    {"Pomiary wykonał 1", "pomiaryWykonal1", &UstawieniaProjektu::pomiaryWykonal1, false},
    {"Pomiary wykonał 2", "pomiaryWykonal2", &UstawieniaProjektu::pomiaryWykonal2, false},
    {"Miernik LUX", "miernikLux", &UstawieniaProjektu::miernikLux, false},
    {"Miernik IPZ", "miernikIpz", &UstawieniaProjektu::miernikIpz, false},
    {"Miernik RCD", "miernikRcd", &UstawieniaProjektu::miernikRcd, false},
    {"Miernik RIZO", "miernikRizo", &UstawieniaProjektu::miernikRizo, false},
    {"Miernik REZ", "miernikRez", &UstawieniaProjektu::miernikRez, false},
};
} // namespace

QDialog* pokazDialogUstawien(QWidget* rodzic, const UstawieniaProjektu& start,
                             std::function<void(const UstawieniaProjektu&)> zapisz)
{
    auto* d = new QDialog(rodzic);
    d->setObjectName(QStringLiteral("dialogUstawien"));
    // The dialog deletes itself when closed, so the returned pointer must not be kept past that.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(QStringLiteral("Dane projektu"));
    d->resize(420, 520);
    auto* v = new QVBoxLayout(d);
    auto* tytul = new QLabel(QStringLiteral("Dane projektu"), d);
    QFont f = tytul->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    tytul->setFont(f);
    v->addWidget(tytul);

    auto* przewijanie = new QScrollArea(d);
    przewijanie->setWidgetResizable(true);
    przewijanie->setFrameShape(QFrame::NoFrame);
    auto* formularz = new QWidget(przewijanie);
    auto* form = new QFormLayout(formularz);
    // Each label sits above its editor, which keeps the long labels readable in a narrow dialog.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setVerticalSpacing(4);

    // Reads the fields back; kept alive by the connection below.
    auto odczyty = std::make_shared<QList<std::function<void(UstawieniaProjektu&)>>>();
    for (const PoleDialogu& p : kPola) {
        const QString wartosc = start.*p.pole;
        QWidget* edycja = nullptr;
        if (p.wieleLinii) {
            auto* e = new QPlainTextEdit(wartosc, formularz);
            e->setTabChangesFocus(true);
            const int linia = e->fontMetrics().lineSpacing();
            // Three lines plus 12 px of margin; with a line spacing of 16 px this is 60 px.
            e->setFixedHeight(linia * 3 + 12);
            odczyty->append([e, pole = p.pole](UstawieniaProjektu& u) { u.*pole = e->toPlainText().trimmed(); });
            edycja = e;
        } else {
            auto* e = new QLineEdit(wartosc, formularz);
            odczyty->append([e, pole = p.pole](UstawieniaProjektu& u) { u.*pole = e->text().trimmed(); });
            edycja = e;
        }
        edycja->setObjectName(QString::fromLatin1(p.nazwa));
        form->addRow(QString::fromUtf8(p.etykieta), edycja);
    }
    przewijanie->setWidget(formularz);
    v->addWidget(przewijanie, 1);

    auto* pole = new QDialogButtonBox(d);
    pole->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    auto* zapiszBtn = pole->addButton(QStringLiteral("Zapisz"), QDialogButtonBox::AcceptRole);
    zapiszBtn->setObjectName(QStringLiteral("zapisz"));
    QObject::connect(pole, &QDialogButtonBox::rejected, d, &QDialog::reject);
    // Every field is read back from its editor, so nothing is carried over from start unchanged.
    // The dialog is accepted before zapisz runs.
    QObject::connect(pole, &QDialogButtonBox::accepted, d, [d, odczyty, zapisz] {
        UstawieniaProjektu u;
        for (const auto& odczyt : *odczyty)
            odczyt(u);
        d->accept();
        if (zapisz)
            zapisz(u);
    });
    v->addWidget(pole);
    // open shows the dialog window-modal and returns at once; the result only comes through the
    // callback.
    d->open();
    return d;
}

void Home::wczytajUstawienia()
{
    stan_.wczytajUstawienia();
}

void Home::edytujUstawienia()
{
    // Without a folder there is nowhere to save to, so only a message is shown.
    if (stan_.folder().isEmpty()) {
        pokaz(QStringLiteral("Najpierw wybierz folder z planami."));
        return;
    }
    const UstawieniaProjektu start = stan_.ustawienia() ? stan_.ustawienia()->kopia() : UstawieniaProjektu{};
    // The screen may be destroyed before "Zapisz" is pressed, and the guard makes the callback do
    // nothing then.
    const QPointer<Home> ja(this);
    pokazDialogUstawien(this, start, [ja](const UstawieniaProjektu& u) {
        if (!ja)
            return;
        const bool zapisane = ja->stan_.zapiszUstawienia(u);
        ja->pokaz(zapisane ? QStringLiteral("Dane projektu zapisane.")
                           : QStringLiteral("Nie udało się zapisać pliku ustawień w tym folderze."));
    });
}
