/*
 * Asks, in a modal dialog, whether to add rooms from an exchange file, showing the preview lines,
 * a note of what the file left out, and "Anuluj" or "Dopisz N" buttons; the answer is true only
 * for "Dopisz".
 */
#include "app/rooms/import_pomieszczen_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

bool potwierdzImportPomieszczen(QWidget* rodzic, const QString& nazwaPliku, const PlikPomieszczen& plik,
                                const PodgladImportu& podglad)
{
    QDialog d(rodzic);
    d.setObjectName(QStringLiteral("importPomieszczenDialog"));
    d.setWindowTitle(QStringLiteral("Import pomieszczeń — ") + nazwaPliku);
    d.setFixedWidth(460);
    auto* v = new QVBoxLayout(&d);
    QStringList linie = linieImportu(plik, podglad);
    // The warnings close the list; what was left out of the file follows them.
    const int ostrzezen = (podglad.innaSkala ? 1 : 0) + (podglad.innyPlan ? 1 : 0);
    const QString pominiete = opisPominietych(plik.pominiete);
    for (int i = 0; i < linie.size(); ++i) {
        auto* l = new QLabel(linie[i], &d);
        l->setWordWrap(true);
        if (i >= linie.size() - ostrzezen)
            l->setStyleSheet(QStringLiteral("color: #8D6E63;"));
        v->addWidget(l);
    }
    // The note appears only when opisPominietych gives text.
    if (!pominiete.isEmpty()) {
        auto* l = new QLabel(pominiete, &d);
        l->setObjectName(QStringLiteral("pominiete"));
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("color: #8D6E63;"));
        v->addWidget(l);
    }
    auto* dol = new QHBoxLayout;
    dol->addStretch();
    auto* anuluj = new QPushButton(QStringLiteral("Anuluj"), &d);
    auto* dopisz = new QPushButton(QStringLiteral("Dopisz ") + QString::number(podglad.liczba), &d);
    dopisz->setObjectName(QStringLiteral("dopisz"));
    // Default button, so Enter adds the rooms.
    dopisz->setDefault(true);
    QObject::connect(anuluj, &QPushButton::clicked, &d, &QDialog::reject);
    QObject::connect(dopisz, &QPushButton::clicked, &d, &QDialog::accept);
    dol->addWidget(anuluj);
    dol->addWidget(dopisz);
    v->addLayout(dol);
    // exec blocks until a button is pressed or the window closes; closing counts as a refusal.
    return d.exec() == QDialog::Accepted;
}
