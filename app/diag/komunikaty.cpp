/*
 * Provides a per-screen message bar. komunikat finds the screen that holds a widget, creates the
 * bar there on first use and shows the text in it. The bar joins the bottom of a vertical layout,
 * or, when the screen has any other layout or none, floats over the bottom edge and follows
 * resizes through an event filter. A message without an action hides after a single-shot timer;
 * one with an action stays until the close button or the action is used.
 */
#include "app/diag/komunikaty.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

ZamknijKomunikat::ZamknijKomunikat(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("ZamknijKomunikat"));
    setToolTip(QStringLiteral("Zamknij komunikat"));
    setAutoRaise(true);
    // A fixed 32×32 size keeps the close button compact at the end of the bar.
    setFixedSize(32, 32);
    setIconSize(QSize(18, 18));
    setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
}

PasekKomunikatu::PasekKomunikatu(QWidget* ekran) : QFrame(ekran)
{
    setObjectName(QStringLiteral("pasekKomunikatu"));
    setAutoFillBackground(true);
    // Inverse colours, like a snack bar.
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::WindowText, QColor(0xF5, 0xF5, 0xF5));
    p.setColor(QPalette::ButtonText, QColor(0xF5, 0xF5, 0xF5));
    setPalette(p);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(16, 4, 4, 4);
    etykieta_ = new QLabel(this);
    etykieta_->setWordWrap(true);
    akcja_ = new QPushButton(this);
    akcja_->setFlat(true);
    akcja_->hide();
    auto* zamknij = new ZamknijKomunikat(this);
    l->addWidget(etykieta_, 1);
    l->addWidget(akcja_);
    l->addWidget(zamknij);
    zegar_ = new QTimer(this);
    zegar_->setSingleShot(true);
    connect(zegar_, &QTimer::timeout, this, &PasekKomunikatu::ukryj);
    connect(zamknij, &QToolButton::clicked, this, &PasekKomunikatu::ukryj);
    connect(akcja_, &QPushButton::clicked, this, [this] {
        // The callback is copied before ukryj clears wykonaj_, so it can still run even if it
        // shows a new message that sets a fresh callback.
        auto f = wykonaj_;
        ukryj();
        if (f)
            f();
    });
    // The screen's message area is a strip of its own below everything else when the screen
    // is laid out top to bottom: nothing is covered and nothing covers the message. Other
    // screens get the bar over their bottom edge.
    if (auto* uklad = qobject_cast<QVBoxLayout*>(ekran->layout())) {
        setMinimumHeight(48);
        uklad->addWidget(this);
        wUkladzie_ = true;
    } else {
        // In the floating case the bar watches the screen's resizes to stay pinned to the bottom.
        ekran->installEventFilter(this);
    }
    hide();
}

void PasekKomunikatu::pokaz(const QString& tekst, int czasMs, std::optional<AkcjaKomunikatu> akcja)
{
    // Hiding first stops any running timer, so a new message never inherits the old one's
    // countdown.
    ukryj();
    etykieta_->setText(tekst);
    if (akcja) {
        akcja_->setText(akcja->etykieta);
        akcja_->show();
        wykonaj_ = akcja->wykonaj;
    } else {
        akcja_->hide();
        wykonaj_ = nullptr;
        // Only messages without an action start the timer; czasMs is ignored when an action is
        // given.
        zegar_->start(czasMs);
    }
    if (!wUkladzie_) {
        ulozNaDole();
        // raise keeps the floating bar above sibling widgets created after it.
        raise();
    }
    show();
}

void PasekKomunikatu::ukryj()
{
    zegar_->stop();
    wykonaj_ = nullptr;
    hide();
}

QString PasekKomunikatu::tekst() const { return etykieta_->text(); }

bool PasekKomunikatu::eventFilter(QObject* obj, QEvent* ev)
{
    if (!wUkladzie_ && obj == parentWidget() && ev->type() == QEvent::Resize)
        ulozNaDole();
    return QFrame::eventFilter(obj, ev);
}

void PasekKomunikatu::ulozNaDole()
{
    QWidget* e = parentWidget();
    if (!e)
        return;
    const int w = e->width();
    // The height is at least 48 px. heightForWidth is used when it is positive, so wrapped text
    // gets its full height; otherwise the size hint decides.
    const int h = qMax(48, heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height());
    setGeometry(0, e->height() - h, w, h);
}

namespace {
// The screen is the widget directly on the navigator's stack, or the top-level window.
QWidget* ekranDla(QWidget* w)
{
    QWidget* ekran = w;
    // Climbs until a widget whose parent is a QStackedWidget, or a window. For example, a button
    // inside a page on a QStackedWidget resolves to that page.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        ekran = p;
        if (p->parentWidget() && p->parentWidget()->inherits("QStackedWidget"))
            break;
        if (p->isWindow())
            break;
    }
    return ekran;
}
} // namespace

PasekKomunikatu* pasekKomunikatu(QWidget* widget)
{
    if (!widget)
        return nullptr;
    // Only direct children are searched, so an inner screen's bar is never found for the outer
    // screen.
    return ekranDla(widget)->findChild<PasekKomunikatu*>(QString(), Qt::FindDirectChildrenOnly);
}

void komunikat(QWidget* widget, const QString& tekst, std::optional<int> czasMs, std::optional<AkcjaKomunikatu> akcja)
{
    if (!widget)
        return;
    QWidget* ekran = ekranDla(widget);
    // A screen under another one keeps quiet.
    if (ekran->isHidden() && ekran->parentWidget())
        return;
    PasekKomunikatu* pasek = pasekKomunikatu(ekran);
    if (!pasek)
        pasek = new PasekKomunikatu(ekran);
    pasek->pokaz(tekst, czasMs.value_or(PasekKomunikatu::kDomyslnyCzasMs), std::move(akcja));
}
