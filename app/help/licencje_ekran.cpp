/*
 * Builds the licences page: a back button and title, the program's name, version and legal notice,
 * then a splitter with the licence entries on the left and the selected entry's full text on the
 * right. The constructor registers the entries, fills the list in the order licencje() returns
 * them, and connects row changes to pokaz, which reads the same list by index. The list rows and
 * licencje() must therefore stay in step. The back button, Esc and Alt+Left all call wroc, which
 * pops the page off its navigator.
 */
#include "app/help/licencje_ekran.h"

#include "app/help/licencje.h"
#include "app/home/version.h"
#include "engine/navigator.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Makes a wrapping, mouse-selectable label named for lookup; the factor scales the inherited point
// size, so 1.3 turns a 10 pt font into 13 pt, and gruba sets bold.
QLabel* etykieta(const QString& tekst, QWidget* parent, const char* nazwa, qreal powiekszenie = 1.0, bool gruba = false)
{
    auto* l = new QLabel(tekst, parent);
    l->setObjectName(QString::fromLatin1(nazwa));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * powiekszenie);
    f.setBold(gruba);
    l->setFont(f);
    return l;
}
} // namespace

LicencjePage::LicencjePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LicencjePage"));
    // Runs before licencje() is read below to fill the list.
    zarejestrujLicencje();
    auto* v = new QVBoxLayout(this);

    auto* pasek = new QHBoxLayout;
    auto* wstecz = new QToolButton(this);
    wstecz->setObjectName(QStringLiteral("wstecz"));
    wstecz->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    wstecz->setToolTip(QStringLiteral("Wróć (Esc)"));
    wstecz->setAccessibleName(QStringLiteral("Wróć"));
    wstecz->setAutoRaise(true);
    connect(wstecz, &QToolButton::clicked, this, &LicencjePage::wroc);
    pasek->addWidget(wstecz);
    pasek->addWidget(etykieta(QStringLiteral("Licencje"), this, "tytul", 1.3), 1);
    v->addLayout(pasek);

    v->addWidget(etykieta(QStringLiteral("Kelvaro"), this, "nazwa", 1.6, true));
    v->addWidget(etykieta(wersjaMenuTekst(wersjaDoPokazania()), this, "wersja"));
    v->addWidget(etykieta(notaPrawna(), this, "nota"));

    auto* podzial = new QSplitter(Qt::Horizontal, this);
    lista_ = new QListWidget(podzial);
    lista_->setObjectName(QStringLiteral("biblioteki"));
    lista_->setAccessibleName(QStringLiteral("Biblioteki i czcionki"));
    // Row n of the list is entry n of licencje(), and pokaz depends on that index match; each row
    // shows the name and licence on two lines.
    for (const Licencja& l : licencje())
        lista_->addItem(l.biblioteka + QStringLiteral("\n") + l.licencja);
    lista_->setWordWrap(true);
    // Each entry is two lines (name, licence): alternate shading keeps them apart.
    lista_->setAlternatingRowColors(true);
    lista_->setSpacing(2);
    tekst_ = new QPlainTextEdit(podzial);
    tekst_->setObjectName(QStringLiteral("tekstLicencji"));
    tekst_->setAccessibleName(QStringLiteral("Tekst licencji"));
    tekst_->setReadOnly(true);
    tekst_->setLineWrapMode(QPlainTextEdit::NoWrap);
    tekst_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    podzial->addWidget(lista_);
    podzial->addWidget(tekst_);
    podzial->setStretchFactor(0, 1);
    podzial->setStretchFactor(1, 3);
    v->addWidget(podzial, 1);

    // Esc and Alt+Left go back from wherever the focus is on this page.
    for (const QKeySequence& k : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::AltModifier | Qt::Key_Left)}) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, &LicencjePage::wroc);
    }
    // The arrow keys walk the list as soon as the page shows.
    setFocusProxy(lista_);
    // Connected before row 0 is selected below, so that selection already fills the text pane.
    connect(lista_, &QListWidget::currentRowChanged, this, &LicencjePage::pokaz);
    if (lista_->count() > 0)
        lista_->setCurrentRow(0);
}

void LicencjePage::pokaz(int wiersz)
{
    const auto& l = licencje();
    // Row -1 (no current item) or a row past the entries empties the pane instead of indexing out
    // of range.
    if (wiersz < 0 || wiersz >= l.size()) {
        tekst_->clear();
        return;
    }
    const QString t = tekstLicencji(l.at(wiersz));
    // An entry with no compiled-in text shows a notice rather than a blank pane.
    tekst_->setPlainText(t.isEmpty() ? QStringLiteral("Brak tekstu licencji w tej kompilacji programu.") : t);
}

void LicencjePage::wroc()
{
    // Does nothing when the page has no navigator above it.
    if (auto* n = engine::Navigator::of(this))
        n->pop();
}
