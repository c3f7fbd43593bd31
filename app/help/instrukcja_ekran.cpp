/*
 * Builds the manual screen: a back bar above a stacked area that first shows an endless progress
 * bar, then either the error label or the manual page. The file is read and parsed on a
 * QtConcurrent worker. The watcher's finished signal brings the result back to the UI thread in
 * wczytano, which adds the page, makes it the focus proxy and emits gotowe. The back button, Esc
 * and Alt+Left all pop the screen from its navigator.
 */
#include "app/help/instrukcja_ekran.h"

#include "app/help/widok_instrukcji_ekran.h"
#include "app/home/version.h"
#include "engine/navigator.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

// The worker's result: parsed blocks when jest is set, otherwise the reason in blad.
struct WczytanaInstrukcja {
    QList<MdBlock> bloki;
    QString blad;
    bool jest = false;
};

namespace {

WczytanaInstrukcja wczytaj(const QString& sciezka)
{
    WczytanaInstrukcja w;
    QFile plik(sciezka);
    // An open failure, such as a missing asset, returns with jest false and the file's error text.
    if (!plik.open(QIODevice::ReadOnly)) {
        w.blad = plik.errorString();
        return w;
    }
    const QByteArray bajty = plik.readAll();
    // An error while reading also counts as a failure, even after a successful open.
    if (plik.error() != QFileDevice::NoError) {
        w.blad = plik.errorString();
        return w;
    }
    w.bloki = parseMarkdown(tekstInstrukcji(bajty));
    // jest is set only after parsing, so an empty file still counts as loaded, with no blocks.
    w.jest = true;
    return w;
}

} // namespace

EkranInstrukcji::EkranInstrukcji(QWidget* rodzic, const QString& zasoby, const QString& wersja)
    : QWidget(rodzic), wersja_(wersja.isNull() ? wersjaDoPokazania() : wersja)
{
    setObjectName(QStringLiteral("EkranInstrukcji"));
    // Esc reaches the screen before the manual has loaded, too.
    setFocusPolicy(Qt::StrongFocus);
    auto* v = new QVBoxLayout(this);

    auto* pasek = new QHBoxLayout;
    auto* wstecz = new QToolButton(this);
    wstecz->setObjectName(QStringLiteral("wstecz"));
    wstecz->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    wstecz->setToolTip(QStringLiteral("Wróć"));
    wstecz->setAccessibleName(QStringLiteral("Wróć"));
    wstecz->setAutoRaise(true);
    connect(wstecz, &QToolButton::clicked, this, &EkranInstrukcji::wroc);
    auto* tytul = new QLabel(QStringLiteral("Co robi program"), this);
    tytul->setObjectName(QStringLiteral("tytul"));
    QFont f = tytul->font();
    // The title is 1.3 times the default size, e.g. 10 pt becomes 13 pt.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    tytul->setFont(f);
    pasek->addWidget(wstecz);
    pasek->addWidget(tytul, 1);
    v->addLayout(pasek);

    tresc_ = new QStackedLayout;
    wczytywanie_ = new QWidget(this);
    auto* wl = new QVBoxLayout(wczytywanie_);
    auto* postep = new QProgressBar(wczytywanie_);
    postep->setObjectName(QStringLiteral("postep"));
    // A 0–0 range turns the bar into a busy indicator with no percentage.
    postep->setRange(0, 0);
    postep->setTextVisible(false);
    postep->setFixedWidth(160);
    wl->addStretch();
    wl->addWidget(postep, 0, Qt::AlignHCenter);
    wl->addStretch();
    blad_ = new QLabel(this);
    blad_->setObjectName(QStringLiteral("brakInstrukcji"));
    blad_->setAlignment(Qt::AlignCenter);
    blad_->setWordWrap(true);
    // The error text is selectable so the path and reason can be copied.
    blad_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Added first, so the loading widget is what the stack shows at the start.
    tresc_->addWidget(wczytywanie_);
    tresc_->addWidget(blad_);
    v->addLayout(tresc_, 1);

    obserwator_ = new QFutureWatcher<WczytanaInstrukcja>(this);
    connect(obserwator_, &QFutureWatcher<WczytanaInstrukcja>::finished, this, &EkranInstrukcji::wczytano);
    // Reading and parsing run on a worker, so even a very long file leaves the window answering.
    QString sciezka = zasoby;
    if (!sciezka.endsWith(u'/'))
        sciezka += u'/';
    sciezka += kluczInstrukcji();
    // Only the path string is captured by value, so the worker touches no widget.
    obserwator_->setFuture(QtConcurrent::run([sciezka] { return wczytaj(sciezka); }));
}

EkranInstrukcji::~EkranInstrukcji()
{
    // A read still running finishes on its own; nothing waits for it.
    obserwator_->disconnect(this);
}

QString EkranInstrukcji::tekstBledu() const { return blad_->text(); }

void EkranInstrukcji::wczytano()
{
    const WczytanaInstrukcja w = obserwator_->result();
    if (!w.jest) {
        // Names the asset key, with the file's own error text on the next line.
        blad_->setText(QStringLiteral("Brak pliku instrukcji (") + kluczInstrukcji() + QStringLiteral(").\n") + w.blad);
        tresc_->setCurrentWidget(blad_);
    } else {
        strona_ = new WidokInstrukcji(w.bloki, wersja_, this);
        // The page goes to the end of the stack; the loading widget stays in the stack, only
        // hidden.
        tresc_->addWidget(strona_);
        tresc_->setCurrentWidget(strona_);
        // As focus proxy, the page receives the focus whenever the screen is focused later,
        // including in showEvent.
        setFocusProxy(strona_);
        // Focus is taken only when the screen is already shown; otherwise showEvent passes it on
        // through the proxy.
        if (isVisible())
            strona_->setFocus(Qt::OtherFocusReason);
    }
    emit gotowe();
}

void EkranInstrukcji::wroc()
{
    // Without a navigator above the screen, going back does nothing.
    if (auto* nav = engine::Navigator::of(this))
        nav->pop();
}

void EkranInstrukcji::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    setFocus(Qt::OtherFocusReason);
}

void EkranInstrukcji::keyPressEvent(QKeyEvent* e)
{
    // Modifiers must match exactly, so Shift+Esc or Ctrl+Alt+Left fall through to the base class.
    const bool esc = e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier;
    const bool altLewo = e->key() == Qt::Key_Left && e->modifiers() == Qt::AltModifier;
    if (esc || altLewo)
        wroc();
    else
        QWidget::keyPressEvent(e);
}
