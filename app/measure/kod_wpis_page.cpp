/*
 * Row widget that writes numbered code entries into a note, numbering per installation type
 * through `KodStan`. Choosing a type picks that type's next number and remembers the type in the
 * plan. "+" or Enter marks the current number used, advances the field, passes code and number to
 * `wstaw_` and saves the plan. For light-measurement types it creates a `SonelMiernik` on first
 * use and offers two exclusive sources, LXP (meter) and LX (a `LuxCzujnik` on the device sensor),
 * whose reading the sun button inserts. Each action ends in `odswiez`, which derives all
 * visibility, enabling and the status line from the current state.
 */
#include "app/measure/kod_wpis_page.h"

#include "app/diag/bezpiecznie.h"
#include "app/measure/kalibracja_lux_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// A checkable chip with a rounded border, shown yellow when checked; its checked state is what the
// LX/LXP mode code reads.
QToolButton* chipKodu(const QString& tekst, const QString& nazwa, QWidget* rodzic)
{
    auto* b = new QToolButton(rodzic);
    b->setObjectName(nazwa);
    b->setText(tekst);
    b->setCheckable(true);
    b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #9E9E9E; border-radius: 12px; padding: 2px 8px; }"
                                    "QToolButton:checked { background: #FFF9C4; border-color: #F9A825; }"));
    return b;
}

} // namespace

KodWpis::KodWpis(UslugiKodow uslugi, std::function<void(const QString&, int, const std::optional<QString>&)> wstaw,
                 QWidget* parent)
    : QWidget(parent), uslugi_(std::move(uslugi)), wstaw_(std::move(wstaw))
{
    // Without the program's channels the meter and the sensor are simply never seen.
    if (!uslugi_.kanaly.messenger())
        uslugi_.kanaly = engine::Endpoint(new engine::BinaryMessenger(this), engine::Side::App);
    setObjectName(QStringLiteral("kodWpis"));
    auto* pion = new QVBoxLayout(this);
    pion->setContentsMargins(0, 0, 0, 0);
    auto* rzad = new QHBoxLayout;
    pion->addLayout(rzad);

    // Starts from the plan's last used type, upper-cased; with no `KodStan` or an empty value it
    // falls back to "ROZ".
    QString start = uslugi_.kody ? uslugi_.kody->ostatni.trimmed().toUpper() : QString();
    if (start.isEmpty())
        start = QStringLiteral("ROZ");

    rzad->addWidget(new QLabel(QStringLiteral("TYP"), this));
    typ_ = new QComboBox(this);
    typ_->setObjectName(QStringLiteral("typKodu"));
    typ_->setEditable(true);
    typ_->setFixedWidth(148);
    typ_->addItems(typyInstalacji());
    typ_->setCurrentText(start);
    // Focus loss on the combo remembers the typed type even without Enter; see `eventFilter`.
    typ_->installEventFilter(this);
    rzad->addWidget(typ_);

    rzad->addWidget(new QLabel(QStringLiteral("Nr"), this));
    numer_ = new QLineEdit(this);
    numer_->setObjectName(QStringLiteral("numerKodu"));
    numer_->setFixedWidth(74);
    numer_->setMaxLength(5);
    // Only 0–5 digits are accepted, so `numerZPola` only ever sees digits or an empty string.
    numer_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), numer_));
    // Without `KodStan` the number starts at 1.
    numer_->setText(fmtKodNumer(uslugi_.kody ? uslugi_.kody->nastepny(start) : 1));
    numer_->installEventFilter(this);
    rzad->addWidget(numer_);

    plus_ = new QToolButton(this);
    plus_->setObjectName(QStringLiteral("plusKodu"));
    plus_->setText(QStringLiteral("+"));
    plus_->setToolTip(QStringLiteral("Wstaw #kod_numer= do notatki"));
    rzad->addWidget(plus_);

    swiatlo_ = new QWidget(this);
    auto* sw = new QHBoxLayout(swiatlo_);
    sw->setContentsMargins(0, 0, 0, 0);
    lx_ = chipKodu(QStringLiteral("LX"), QStringLiteral("chipLx"), swiatlo_);
    lxp_ = chipKodu(QStringLiteral("LXP"), QStringLiteral("chipLxp"), swiatlo_);
    slonce_ = new QToolButton(swiatlo_);
    slonce_->setObjectName(QStringLiteral("slonce"));
    slonce_->setText(QStringLiteral("☀"));
    sw->addWidget(lx_);
    sw->addWidget(lxp_);
    sw->addWidget(slonce_);
    rzad->addWidget(swiatlo_);
    rzad->addStretch();

    auto* linia = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusSwiatla"));
    linia->addWidget(status_, 1);
    kalibracja_ = new QToolButton(this);
    kalibracja_->setObjectName(QStringLiteral("kalibracja"));
    kalibracja_->setText(QStringLiteral("kalibracja"));
    kalibracja_->setAutoRaise(true);
    linia->addWidget(kalibracja_);
    pion->addLayout(linia);
    // The status line keeps its place, so that the editor does not jump when it comes and goes.
    for (QWidget* w : {static_cast<QWidget*>(status_), static_cast<QWidget*>(kalibracja_), swiatlo_}) {
        QSizePolicy sp = w->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
    }

    // "+" and Enter in the number field both insert an entry without a value.
    connect(plus_, &QToolButton::clicked, this, [this] { dodaj(std::nullopt); });
    connect(numer_, &QLineEdit::returnPressed, this, [this] { dodaj(std::nullopt); });
    // `textActivated` fires on choosing an item or confirming typed text, not on each keystroke,
    // so numbering changes only on a confirmed type.
    connect(typ_, &QComboBox::textActivated, this, &KodWpis::zmienionyKod);
    // The sun button inserts only when a reading exists; `odswiez` also keeps it disabled
    // otherwise.
    connect(slonce_, &QToolButton::clicked, this, [this] {
        if (const auto w = wartoscDoWpisu())
            dodaj(w);
    });
    connect(lxp_, &QToolButton::clicked, this, [this](bool wl) { wlaczLxp(wl); });
    connect(lx_, &QToolButton::clicked, this, [this](bool wl) { wlaczLx(wl); });
    // After a calibration is saved or removed, refreshing shows the LX average through the new
    // mapping.
    connect(kalibracja_, &QToolButton::clicked, this, [this] {
        if (pokazOknoKalibracjiLux(this, uslugi_.kanaly))
            odswiez();
    });
    // Runs the type-change path once for the start type, so the number, the meter and the
    // visibility match it from the start.
    zmienionyKod(start);
}

KodWpis::~KodWpis()
{
    // The children go after this object has stopped being a KodWpis: no filtering on the way.
    typ_->removeEventFilter(this);
    numer_->removeEventFilter(this);
    // An editable combo box confirms its text when it loses the focus, which happens as the
    // window lets the children go.
    disconnect(typ_, nullptr, this, nullptr);
    disconnect(numer_, nullptr, this, nullptr);
    // Releasing the client unsubscribes, which stops the meter.
    if (miernik_)
        miernik_->dispose();
    // The sensor is released after the meter, and both unsubscribe from their channels.
    zwolnijCzujnik();
}

QString KodWpis::kod() const { return typ_->currentText().trimmed().toUpper(); }

// Falls back to 1 when `numerZPola` yields nothing or a value above int's maximum; e.g. "00042"
// gives 42 if `numerZPola` reads it as 42, and an empty field gives 1.
int KodWpis::biezacyNumer() const
{
    const auto n = numerZPola(numer_->text());
    return n && *n <= std::numeric_limits<int>::max() ? static_cast<int>(*n) : 1;
}

bool KodWpis::eventFilter(QObject* o, QEvent* e)
{
    // On focus in, focus out and click, the field is rewritten through `fmtKodNumer` of the parsed
    // number, so an empty or odd entry is shown in canonical form for number 1 or its value.
    if (o == numer_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut || e->type() == QEvent::MouseButtonPress))
        numer_->setText(fmtKodNumer(biezacyNumer()));
    // Losing focus stores the typed type, so switching away without Enter still updates the plan's
    // last type.
    if (o == typ_ && e->type() == QEvent::FocusOut)
        zapamietaj();
    return QWidget::eventFilter(o, e);
}

// Does nothing without `KodStan`, on an empty code, or when the code equals the stored last one,
// which avoids a plan save on every focus loss.
void KodWpis::zapamietaj()
{
    const QString k = kod();
    if (!uslugi_.kody || k.isEmpty() || k == uslugi_.kody->ostatni)
        return;
    uslugi_.kody->wybierz(k);
    if (uslugi_.zapiszPlan)
        uslugi_.zapiszPlan();
}

void KodWpis::zmienionyKod(const QString& tekst)
{
    // The text is upper-cased back into the combo, and the number resets to that type's next one.
    const QString k = tekst.trimmed().toUpper();
    if (!k.isEmpty()) {
        typ_->setCurrentText(k);
        numer_->setText(fmtKodNumer(uslugi_.kody ? uslugi_.kody->nastepny(k) : 1));
        zapamietaj();
    }
    // The meter is created once, wired to `odswiez`, told to listen and then to check; later light
    // types reuse it. Both branches run inside `bezpiecznie::zabezpiecz` under their own labels.
    if (kodMaPomiarSwiatla(k)) {
        if (!miernik_) {
            bezpiecznie::zabezpiecz(QStringLiteral("pomiary/notatka-init"), [this] {
                miernik_ = std::make_unique<SonelMiernik>(uslugi_.kanaly);
                connect(miernik_.get(), &SonelMiernik::zmieniono, this, &KodWpis::odswiez);
                miernik_->nasluch();
                miernik_->sprawdz();
            });
        }
    } else {
        // A type without light stops the meter but keeps the object, unchecks both chips and
        // releases the sensor.
        bezpiecznie::zabezpiecz(QStringLiteral("pomiary/typ-bez-pomiaru"), [this] {
            if (miernik_)
                miernik_->stop();
            lxp_->setChecked(false);
            lx_->setChecked(false);
            zwolnijCzujnik();
        });
    }
    odswiez();
}

// Inserts with the current number, not the next: with Nr 7 the entry gets 7, `uzyj` records it,
// and the field then shows `nastepny(k)`. It does nothing without a code or `KodStan`.
void KodWpis::dodaj(const std::optional<QString>& wartosc)
{
    const QString k = kod();
    if (k.isEmpty() || !uslugi_.kody)
        return;
    const int n = biezacyNumer();
    uslugi_.kody->uzyj(k, n);
    numer_->setText(fmtKodNumer(uslugi_.kody->nastepny(k)));
    typ_->setCurrentText(k);
    if (wstaw_)
        wstaw_(k, n, wartosc);
    if (uslugi_.zapiszPlan)
        uslugi_.zapiszPlan();
}

// Turning LXP on unchecks LX and releases its sensor first, so only one light source is ever
// active; turning it off stops the meter but keeps the object.
void KodWpis::wlaczLxp(bool wl)
{
    if (wl) {
        bezpiecznie::zabezpiecz(QStringLiteral("pomiary/wlacz-lxp"), [this] {
            lx_->setChecked(false);
            zwolnijCzujnik();
            lxp_->setChecked(true);
            if (miernik_)
                miernik_->start();
        });
    } else {
        bezpiecznie::zabezpiecz(QStringLiteral("pomiary/wylacz-lxp"), [this] {
            if (miernik_)
                miernik_->stop();
            lxp_->setChecked(false);
        });
    }
    odswiez();
}

void KodWpis::wlaczLx(bool wl)
{
    // A fresh `LuxCzujnik` is made each time LX is turned on, after stopping LXP if it was
    // checked; the chip state is set explicitly so calls from code keep it consistent.
    if (wl) {
        if (lxp_->isChecked()) {
            if (miernik_)
                miernik_->stop();
            lxp_->setChecked(false);
        }
        zwolnijCzujnik();
        czujnik_ = std::make_unique<LuxCzujnik>(uslugi_.kanaly);
        connect(czujnik_.get(), &LuxCzujnik::zmieniono, this, &KodWpis::odswiez);
        czujnik_->start();
        lx_->setChecked(true);
    } else {
        zwolnijCzujnik();
        lx_->setChecked(false);
    }
    odswiez();
}

// `dispose` runs before `reset`, so the light channel is cancelled through the `dispose` path and
// the destructor sends no second cancel.
void KodWpis::zwolnijCzujnik()
{
    if (czujnik_) {
        czujnik_->dispose();
        czujnik_.reset();
    }
}

// LXP needs a connected meter with a reading and uses its `wpis()`; LX needs `gotowy()`, which
// guarantees that `srednia()` has a value before it is dereferenced. Every other case gives no
// value.
std::optional<QString> KodWpis::wartoscDoWpisu() const
{
    if (lxp_->isChecked()) {
        if (!miernik_ || !miernik_->podlaczony() || !miernik_->odczyt())
            return std::nullopt;
        return miernik_->odczyt()->wpis();
    }
    if (lx_->isChecked() && czujnik_ && czujnik_->gotowy())
        return fmtLuxZMaks(czujnik_->maks(), *czujnik_->srednia());
    return std::nullopt;
}

void KodWpis::odswiez()
{
    const bool swiatlo = kodMaPomiarSwiatla(kod());
    swiatlo_->setVisible(swiatlo);
    const bool widacMiernik = miernik_ && miernik_->podlaczony();
    // The LXP chip stays visible while checked even if the meter disconnects, so the user can
    // still turn it off.
    lxp_->setVisible(widacMiernik || lxp_->isChecked());
    slonce_->setEnabled(swiatlo && wartoscDoWpisu().has_value());
    slonce_->setToolTip(lxp_->isChecked() ? QStringLiteral("Wstaw wpis z pomiarem miernika (#kod_nr=342lx)")
                                          : QStringLiteral("Wstaw wpis z pomiarem światła (#kod_nr=342lx)"));

    QString linia;
    const bool lx = swiatlo && lx_->isChecked();
    const bool lxp = swiatlo && lxp_->isChecked();
    // Status order: for LX a missing sensor, then an error, then the average; for LXP a
    // disconnected text, then the live reading with its range, then the meter's text or a dash.
    if (lx) {
        if (!czujnik_)
            linia = QStringLiteral("brak czujnika światła");
        else if (czujnik_->blad())
            linia = czujnik_->tekstBledu();
        else
            linia = czujnik_->tekstSredniej() + QStringLiteral(" · średnia z 1 s");
    } else if (lxp && miernik_) {
        if (!miernik_->podlaczony()) {
            linia = miernik_->tekst().isEmpty() ? QStringLiteral("miernik odłączony") : miernik_->tekst();
        } else if (miernik_->odczyt()) {
            linia = miernik_->odczyt()->podglad() + QStringLiteral(" · co 1 s · ") + miernik_->odczyt()->zakres;
        } else {
            linia = miernik_->tekst().isEmpty() ? QStringLiteral("—") : miernik_->tekst();
        }
    }
    status_->setText(linia);
    // Hidden widgets keep their size (see above). The calibration link appears only in LX mode,
    // since it maps the device sensor.
    status_->setVisible(lx || lxp);
    kalibracja_->setVisible(lx);
}
