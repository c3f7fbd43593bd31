/*
 * A log viewer page with a toolbar of back, refresh, copy and open-folder buttons, a warning
 * banner, the log path, and a stack that shows either an empty-log label or a read-only monospace
 * view of the lines. odswiez pulls everything from Dziennik and keeps the shown lines in
 * pokazane_. The clipboard text reuses those lines, so copying gives exactly what was last
 * displayed rather than a fresh read.
 */
#include "app/diag/dziennik_ekran.h"

#include "app/diag/dziennik.h"
#include "app/diag/komunikaty.h"
#include "engine/navigator.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Builds an icon-only tool button. The hint doubles as its accessible name, and the object name
// gives tests a fixed handle.
QToolButton* przycisk(QWidget* parent, QStyle::StandardPixmap ikona, const QString& podpowiedz, const char* nazwa)
{
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(ikona));
    b->setToolTip(podpowiedz);
    b->setAccessibleName(podpowiedz);
    b->setObjectName(QString::fromLatin1(nazwa));
    b->setAutoRaise(true);
    return b;
}
} // namespace

DziennikPage::DziennikPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DziennikPage"));
    auto* v = new QVBoxLayout(this);

    auto* pasek = new QHBoxLayout;
    auto* wstecz = przycisk(this, QStyle::SP_ArrowBack, QStringLiteral("Wróć"), "wstecz");
    connect(wstecz, &QToolButton::clicked, this, [this] {
        // The navigator is looked up from this page; outside a navigator the button does nothing.
        if (auto* n = engine::Navigator::of(this))
            n->pop();
    });
    auto* tytul = new QLabel(QStringLiteral("Dziennik programu"), this);
    QFont f = tytul->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    tytul->setFont(f);
    auto* odswiezB = przycisk(this, QStyle::SP_BrowserReload, QStringLiteral("Odśwież"), "odswiez");
    auto* kopiuj = przycisk(this, QStyle::SP_FileDialogDetailedView, QStringLiteral("Kopiuj całość"), "kopiuj");
    auto* folder = przycisk(this, QStyle::SP_DirOpenIcon, QStringLiteral("Otwórz folder z plikami dziennika"), "folder");
    connect(odswiezB, &QToolButton::clicked, this, &DziennikPage::odswiez);
    connect(kopiuj, &QToolButton::clicked, this, &DziennikPage::kopiujCalosc);
    connect(folder, &QToolButton::clicked, this, &DziennikPage::otworzFolder);
    pasek->addWidget(wstecz);
    pasek->addWidget(tytul, 1);
    pasek->addWidget(odswiezB);
    pasek->addWidget(kopiuj);
    pasek->addWidget(folder);
    v->addLayout(pasek);

    baner_ = new QWidget(this);
    baner_->setObjectName(QStringLiteral("banerAwarii"));
    baner_->setAutoFillBackground(true);
    QPalette bp = baner_->palette();
    // Light red background with dark red text, set through the palette, which autoFillBackground
    // then paints.
    bp.setColor(QPalette::Window, QColor(0xF9, 0xDE, 0xDC));
    bp.setColor(QPalette::WindowText, QColor(0x41, 0x0E, 0x0B));
    baner_->setPalette(bp);
    auto* bl = new QHBoxLayout(baner_);
    auto* ikona = new QLabel(baner_);
    ikona->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    auto* btekst = new QLabel(
        QStringLiteral("Poprzednie uruchomienie nie zakończyło się czysto (program padł albo został zamknięty). "
                       "Ogon tamtej sesji jest w tym samym pliku, tuż nad linią „=== start”."),
        baner_);
    btekst->setWordWrap(true);
    bl->addWidget(ikona);
    bl->addWidget(btekst, 1);
    v->addWidget(baner_);

    sciezka_ = new QLabel(this);
    sciezka_->setObjectName(QStringLiteral("sciezkaDziennika"));
    sciezka_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mala = sciezka_->font();
    mala.setPointSizeF(mala.pointSizeF() * 0.85);
    sciezka_->setFont(mala);
    v->addWidget(sciezka_);

    auto* obszar = new QWidget(this);
    // The stack holds two pages, the empty label first and the text view second; setCurrentWidget
    // picks between them.
    tresc_ = new QStackedLayout(obszar);
    pusty_ = new QLabel(QStringLiteral("Dziennik jest pusty"), obszar);
    pusty_->setAlignment(Qt::AlignCenter);
    linie_ = new QPlainTextEdit(obszar);
    linie_->setObjectName(QStringLiteral("linieDziennika"));
    linie_->setReadOnly(true);
    linie_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Monospace keeps the timestamps and indented stack lines aligned; the size is fixed at 12
    // points whatever the system default.
    mono.setPointSize(12);
    linie_->setFont(mono);
    tresc_->addWidget(pusty_);
    tresc_->addWidget(linie_);
    v->addWidget(obszar, 1);

    // Filled once here; after that the content changes only when odswiez is called again, as the
    // refresh button does.
    odswiez();
}

void DziennikPage::odswiez()
{
    // The banner's visibility follows Dziennik::nieczystyKoniec on every refresh.
    baner_->setVisible(Dziennik::nieczystyKoniec());
    const QString p = Dziennik::sciezka();
    sciezka_->setText(p.isEmpty() ? QStringLiteral("dziennik: (brak pliku)") : p);
    pokazane_ = Dziennik::ostatnie();
    if (pokazane_.isEmpty()) {
        tresc_->setCurrentWidget(pusty_);
        // Clearing the view as well keeps stale text from showing when the stack switches back
        // later.
        linie_->clear();
    } else {
        linie_->setPlainText(pokazane_.join(QLatin1Char('\n')));
        tresc_->setCurrentWidget(linie_);
        // Scrolls to the end so the newest line is in view.
        linie_->moveCursor(QTextCursor::End);
    }
}

// Builds, in order: a title line, the log path (an empty line when logging is memory-only), a
// warning line only after an unclean end, a blank separator, then the shown lines.
QString DziennikPage::tekstDoSchowka() const
{
    QStringList t;
    t << QStringLiteral("Kelvaro — dziennik") << Dziennik::sciezka();
    if (Dziennik::nieczystyKoniec())
        t << QStringLiteral("UWAGA: poprzednie uruchomienie padło");
    t << QString();
    t << pokazane_;
    return t.join(QLatin1Char('\n'));
}

void DziennikPage::kopiujCalosc()
{
    QApplication::clipboard()->setText(tekstDoSchowka());
    komunikat(this, QStringLiteral("Skopiowano dziennik"));
}

void DziennikPage::otworzFolder()
{
    const QString folder = Dziennik::folder();
    if (folder.isEmpty()) {
        komunikat(this, QStringLiteral("Brak katalogu dziennika"));
        return;
    }
    // A failure is both logged and shown to the user with the folder path, so the folder can still
    // be opened by hand.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        Dziennik::blad(QStringLiteral("nie udało się otworzyć folderu dziennika"), QStringLiteral("brak programu do otwarcia folderu"));
        komunikat(this, QStringLiteral("Nie udało się otworzyć folderu: ") + folder);
    }
}
