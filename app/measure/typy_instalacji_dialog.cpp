/*
 * Builds the installation-type filter dialog: one checkbox per coded type with its note count, a
 * line for notes without a code, and buttons to show all or close. Every toggle goes through
 * ustaw, which updates the hidden set, passes it to the callback at once and refreshes the
 * Wszystkie button, which is enabled only while something is hidden. typyInstalacjiOkno opens the
 * dialog without blocking, or shows a message when the plan has no notes.
 */
#include "app/measure/typy_instalacji_dialog.h"

#include "app/diag/komunikaty.h"
#include "app/model/kody.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TypyInstalacjiDialog::TypyInstalacjiDialog(const QList<Note>& notatki, QSet<QString> ukryte,
                                           std::function<void(const QSet<QString>&)> zmiana, QWidget* parent)
    : QDialog(parent), ukryte_(std::move(ukryte)), zmiana_(std::move(zmiana))
{
    setWindowTitle(QStringLiteral("Typy instalacji"));
    int szerokosc = 470;
    // Keeps a 96-pixel margin on narrow screens: on a 400-pixel-wide available area the limit
    // becomes 304 instead of 470.
    if (const QScreen* s = parent ? parent->screen() : screen())
        szerokosc = std::min(szerokosc, s->availableGeometry().width() - 96);
    setMaximumWidth(szerokosc);
    auto* v = new QVBoxLayout(this);
    auto* opis = new QLabel(QStringLiteral("Zaznacz instalacje widoczne na tym rysunku. Odznaczony typ chowa swoje notatki "
                                           "na planie i na liście, a eksport PDF nie zawiera jego adnotacji ani pól kodów."),
                            this);
    opis->setWordWrap(true);
    v->addWidget(opis);
    int bezKodu = 0;
    // The empty type collects notes without an installation code; it gets no checkbox, only the
    // count shown below the list.
    for (const auto& [typ, ile] : liczbaNotatekWgTypu(notatki)) {
        if (typ.isEmpty()) {
            bezKodu = ile;
            continue;
        }
        auto* wiersz = new QWidget(this);
        auto* h = new QHBoxLayout(wiersz);
        h->setContentsMargins(0, 0, 0, 0);
        auto* c = new QCheckBox(wiersz);
        c->setObjectName(QStringLiteral("typ_") + typ);
        c->setChecked(!ukryte_.contains(typ));
        h->addWidget(c);
        auto* teksty = new QVBoxLayout;
        auto* nazwa = new QLabel(QStringLiteral("<b>%1</b>").arg(typ.toHtmlEscaped()), wiersz);
        nazwa->setBuddy(c);
        teksty->addWidget(nazwa);
        teksty->addWidget(new QLabel(odmianaNotatek(ile), wiersz));
        h->addLayout(teksty, 1);
        // The type is captured by value, so each box reports its own type after the loop has
        // ended.
        connect(c, &QCheckBox::toggled, this, [this, typ](bool w) { ustaw(typ, w); });
        przelaczniki_.append({typ, c});
        v->addWidget(wiersz);
    }
    if (bezKodu > 0) {
        auto* poza = new QLabel(QStringLiteral("Poza filtrem: ") + odmianaNotatek(bezKodu)
                                    + QStringLiteral(" bez kodu instalacji (zwykłe wpisy) — widoczne zawsze."),
                                this);
        poza->setWordWrap(true);
        v->addWidget(poza);
    }
    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch();
    wszystkie_ = new QPushButton(QStringLiteral("Wszystkie"), this);
    connect(wszystkie_, &QPushButton::clicked, this, [this] {
        for (const auto& [typ, c] : przelaczniki_)
            c->setChecked(true);
        // Checking the boxes runs ustaw for each one that was off, so the callback may fire once
        // per type before this final call; clearing also drops hidden types that have no box in
        // this plan.
        ukryte_.clear();
        if (zmiana_)
            zmiana_(ukryte_);
        odswiez();
    });
    przyciski->addWidget(wszystkie_);
    auto* zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(zamknij, &QPushButton::clicked, this, &QDialog::accept);
    przyciski->addWidget(zamknij);
    v->addLayout(przyciski);
    // Must come after wszystkie_ is created, since odswiez dereferences it.
    odswiez();
}

QCheckBox* TypyInstalacjiDialog::przelacznik(const QString& typ) const
{
    for (const auto& [t, c] : przelaczniki_)
        if (t == typ)
            return c;
    return nullptr;
}

void TypyInstalacjiDialog::ustaw(const QString& typ, bool widoczny)
{
    // Skips a toggle that already matches the hidden set, so the callback sees only real changes.
    if (widoczny == !ukryte_.contains(typ))
        return;
    if (widoczny)
        ukryte_.remove(typ);
    else
        ukryte_.insert(typ);
    if (zmiana_)
        zmiana_(ukryte_);
    odswiez();
}

void TypyInstalacjiDialog::odswiez()
{
    wszystkie_->setEnabled(!ukryte_.isEmpty());
}

TypyInstalacjiDialog* typyInstalacjiOkno(QWidget* rodzic, const QList<Note>& notatki, const QSet<QString>& ukryte,
                                         std::function<void(const QSet<QString>&)> zmiana)
{
    // A plan whose notes all lack a code still yields the empty-type entry, so the dialog then
    // opens with no checkboxes.
    if (liczbaNotatekWgTypu(notatki).isEmpty()) {
        komunikat(rodzic, QStringLiteral("Brak notatek w tym planie — nie ma czego filtrować"));
        return nullptr;
    }
    auto* d = new TypyInstalacjiDialog(notatki, ukryte, std::move(zmiana), rodzic);
    // The dialog deletes itself when closed, so the returned pointer is valid only while it is
    // open; open() returns at once.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowModality(Qt::WindowModal);
    d->open();
    return d;
}
