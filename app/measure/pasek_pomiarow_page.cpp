/*
 * Builds the measurement bar: a USB-off button and, in a sideways-scrolling row, the measurement
 * chip, the code button, the number field, the A+ chip, a coloured dot and a status label. Clicks
 * on the buttons are re-emitted as the bar's own signals, and the bar keeps no screen state of its
 * own. odswiez rewrites every control from the values the caller passes and shows either the
 * USB-off button or the row, depending on whether a meter is given and reports itself connected.
 */
#include "app/measure/pasek_pomiarow_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>

namespace {

// Serves both as the label's maximum width and as the elision width, so the elided text always
// fits the label.
constexpr int kSzerokoscStatusu = 190;

// A USB plug crossed out.
QIcon ikonaUsbOff()
{
    // Drawn at 40×40 and scaled down to the 24×24 icon size set on the button; the grey plug goes
    // first so the red slash lies on top.
    QPixmap p(40, 40);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x61, 0x61, 0x61), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawLine(QPointF(20, 6), QPointF(20, 34));
    g.drawLine(QPointF(20, 14), QPointF(12, 20));
    g.drawLine(QPointF(20, 20), QPointF(28, 25));
    g.drawEllipse(QPointF(12, 21), 2.2, 2.2);
    g.drawRect(QRectF(26, 23, 4.5, 4.5));
    g.drawEllipse(QPointF(20, 33), 2.5, 2.5);
    g.setPen(QPen(QColor(0xC6, 0x28, 0x28), 3, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(7, 7), QPointF(33, 33));
    return QIcon(p);
}

// Chips are checkable, with the checked look set by the style sheet; odswiez sets their checked
// state from the caller's values after every change.
QToolButton* chip(const QString& tekst, QWidget* rodzic)
{
    auto* b = new QToolButton(rodzic);
    b->setText(tekst);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setMinimumHeight(32);
    b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #9E9E9E; border-radius: 14px; padding: 2px 10px; }"
                                    "QToolButton:checked { background: #C8E6C9; border-color: #388E3C; }"));
    return b;
}

} // namespace

PasekPomiarow::PasekPomiarow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pasekPomiarow"));
    auto* zewn = new QHBoxLayout(this);
    zewn->setContentsMargins(6, 2, 6, 2);

    usbOff_ = new QToolButton(this);
    usbOff_->setObjectName(QStringLiteral("miernikNiepodlaczony"));
    usbOff_->setIcon(ikonaUsbOff());
    usbOff_->setIconSize(QSize(24, 24));
    usbOff_->setAutoRaise(true);
    usbOff_->setToolTip(QStringLiteral("Miernik niepodłączony — diagnostyka"));
    usbOff_->setAccessibleName(QStringLiteral("Miernik niepodłączony — diagnostyka"));
    connect(usbOff_, &QToolButton::clicked, this, &PasekPomiarow::diagnostyka);
    zewn->addWidget(usbOff_);

    // The bar scrolls sideways on a narrow window.
    auto* przewijanie = new QScrollArea(this);
    przewijanie->setFrameShape(QFrame::NoFrame);
    przewijanie->setWidgetResizable(true);
    przewijanie->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    przewijanie->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // rzad_ is the scroll area itself, so hiding it hides the whole row at once.
    rzad_ = przewijanie;
    auto* tresc = new QWidget(przewijanie);
    auto* h = new QHBoxLayout(tresc);
    h->setContentsMargins(0, 0, 0, 0);

    chip_ = chip(QStringLiteral("Pomiary"), tresc);
    chip_->setObjectName(QStringLiteral("chipPomiaru"));
    connect(chip_, &QToolButton::clicked, this, &PasekPomiarow::przelaczPomiar);
    h->addWidget(chip_);

    kod_ = new QToolButton(tresc);
    kod_->setObjectName(QStringLiteral("kodPaska"));
    kod_->setMinimumHeight(32);
    connect(kod_, &QToolButton::clicked, this, &PasekPomiarow::wybierzKod);
    h->addWidget(kod_);

    numer_ = new QLineEdit(tresc);
    numer_->setObjectName(QStringLiteral("numerPaska"));
    numer_->setPlaceholderText(QStringLiteral("nr"));
    numer_->setMaxLength(5);
    numer_->setFixedWidth(62);
    // Digits only, up to five; the empty text also passes, which leaves the number to the code
    // counter.
    numer_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), numer_));
    h->addWidget(numer_);

    aPlus_ = chip(QStringLiteral("A+"), tresc);
    aPlus_->setObjectName(QStringLiteral("chipAPlus"));
    aPlus_->setAccessibleName(QStringLiteral("punkt A plus"));
    connect(aPlus_, &QToolButton::clicked, this, &PasekPomiarow::przelaczAPlus);
    h->addWidget(aPlus_);

    kropka_ = new QLabel(tresc);
    kropka_->setFixedSize(12, 12);
    h->addWidget(kropka_);
    status_ = new QLabel(tresc);
    status_->setObjectName(QStringLiteral("statusPaska"));
    status_->setMaximumWidth(kSzerokoscStatusu);
    h->addWidget(status_);
    h->addStretch();
    przewijanie->setWidget(tresc);
    // The height is fixed from the row's own size hint, so with vertical scrolling off the bar
    // stays one line tall.
    przewijanie->setFixedHeight(tresc->sizeHint().height() + 4);
    // Stretch 1 gives the scroll area all the width that the USB-off button leaves.
    zewn->addWidget(przewijanie, 1);
}

void PasekPomiarow::odswiez(bool trybPomiaru, const QString& kod, bool aPlus, const SonelMiernik* miernik)
{
    // A null meter counts as not connected, so only the USB-off button shows.
    const bool widac = miernik && miernik->podlaczony();
    usbOff_->setVisible(!widac);
    rzad_->setVisible(widac);

    chip_->setChecked(trybPomiaru);
    chip_->setToolTip(trybPomiaru ? QStringLiteral("Pomiary: włączone") : QStringLiteral("Pomiary: wyłączone"));
    chip_->setAccessibleName(trybPomiaru ? QStringLiteral("tryb pomiarów włączony")
                                         : QStringLiteral("tryb pomiarów wyłączony"));
    // An empty code shows the placeholder "kod"; the arrow is appended in both cases.
    kod_->setText((kod.isEmpty() ? QStringLiteral("kod") : kod) + QStringLiteral(" ▾"));
    aPlus_->setChecked(aPlus);
    aPlus_->setToolTip(aPlus ? QStringLiteral("Punkt A+ (kolejny punkt od punktu A)") : QStringLiteral("Oznacz punkt jako A+"));

    // Without a meter only the text "offline" is given and the colour is whatever StatusPaska
    // starts with.
    const StatusPaska s = miernik ? statusPaskaPomiarow(trybPomiaru, *miernik) : StatusPaska{QStringLiteral("offline")};
    kolorKropki_ = s.kolor;
    // The full status stays in the tooltip when the label shows it cut short.
    status_->setText(status_->fontMetrics().elidedText(s.tekst, Qt::ElideRight, kSzerokoscStatusu));
    status_->setToolTip(s.tekst);
    // The dot's colour is read as ARGB, and name() writes it as #rrggbb, dropping the alpha.
    kropka_->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(QColor::fromRgba(s.kolor).name()));
}
