/*
 * Lets the user calibrate the lux sensor from two points, each a raw sensor reading and a class B
 * meter reading, pre-filled from the stored points. Every edit re-runs `kalibracjaZPunktow`
 * through `przelicz`, which shows the formula and a 100 lx check, or a note explaining why there
 * is no calibration, and enables "Zapisz" only when one exists. A "złap" button starts a temporary
 * `LuxCzujnik` and polls it every 100 ms for up to 25 ticks, then writes the raw average into that
 * point's sensor field. Saving stores the calibration and points, removing clears them, and both
 * accept the dialog.
 */
#include "app/measure/kalibracja_lux_dialog.h"

#include "app/diag/komunikaty.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A fixed-width field whose placeholder hints at a typical value; a stored value is shown through
// `fmtLiczba`, otherwise the field stays empty so the hint shows.
QLineEdit* poleLiczby(const QString& podpowiedz, std::optional<double> wartosc, QWidget* rodzic)
{
    auto* p = new QLineEdit(rodzic);
    p->setFixedWidth(118);
    p->setPlaceholderText(podpowiedz);
    if (wartosc)
        p->setText(fmtLiczba(2, *wartosc));
    return p;
}

} // namespace

KalibracjaLuxDialog::KalibracjaLuxDialog(engine::Endpoint czujnik, QWidget* parent)
    : QDialog(parent), endpoint_(czujnik)
{
    setWindowTitle(QStringLiteral("Kalibracja luksomierza"));
    auto* zewn = new QVBoxLayout(this);
    auto* przewijanie = new QScrollArea(this);
    przewijanie->setWidgetResizable(true);
    przewijanie->setFrameShape(QFrame::NoFrame);
    auto* tresc = new QWidget(przewijanie);
    tresc->setFixedWidth(340);
    auto* uklad = new QVBoxLayout(tresc);

    auto* wstep = new QLabel(QStringLiteral("To samo światło mierzysz czujnikiem telefonu i miernikiem klasy B. Punkt 1 "
                                            "w słabszym świetle, punkt 2 w mocniejszym (różnica musi być wyraźna)."),
                             tresc);
    wstep->setWordWrap(true);
    uklad->addWidget(wstep);

    const PunktyKalibracji p = punktyKalibracjiLux();
    // The order matches `pola_`: 0 point 1 sensor, 1 point 1 meter, 2 point 2 sensor, 3 point 2
    // meter, so point p uses indices p*2 and p*2+1.
    const std::optional<double> wartosci[4] = {p.surowy1, p.wzorzec1, p.surowy2, p.wzorzec2};
    auto* siatka = new QGridLayout;
    for (int punkt = 0; punkt < 2; ++punkt) {
        const QString podpowiedz = punkt == 0 ? QStringLiteral("120") : QStringLiteral("800");
        // Each point takes two grid rows, headers in row punkt*2 and fields in row punkt*2+1, and
        // its "Punkt n" label spans both in column 0; for example point 2 (punkt=1) uses rows 2
        // and 3.
        siatka->addWidget(new QLabel(QStringLiteral("Punkt %1").arg(punkt + 1), tresc), punkt * 2, 0, 2, 1);
        siatka->addWidget(new QLabel(QStringLiteral("czujnik"), tresc), punkt * 2, 1);
        siatka->addWidget(new QLabel(QStringLiteral("miernik"), tresc), punkt * 2, 2);
        pola_[punkt * 2] = poleLiczby(podpowiedz, wartosci[punkt * 2], tresc);
        pola_[punkt * 2 + 1] = poleLiczby(podpowiedz, wartosci[punkt * 2 + 1], tresc);
        siatka->addWidget(pola_[punkt * 2], punkt * 2 + 1, 1);
        siatka->addWidget(pola_[punkt * 2 + 1], punkt * 2 + 1, 2);
        zlap_[punkt] = new QPushButton(QStringLiteral("złap"), tresc);
        siatka->addWidget(zlap_[punkt], punkt * 2 + 1, 3);
        // `punkt` is captured by value, so each button captures its own point.
        connect(zlap_[punkt], &QPushButton::clicked, this, [this, punkt] { zlapPunkt(punkt); });
    }
    uklad->addLayout(siatka);
    auto* linia = new QFrame(tresc);
    linia->setFrameShape(QFrame::HLine);
    uklad->addWidget(linia);

    wiersz_ = new QWidget(tresc);
    auto* wierszUklad = new QHBoxLayout(wiersz_);
    wierszUklad->setContentsMargins(0, 0, 0, 0);
    wzor_ = new QLabel(wiersz_);
    usun_ = new QPushButton(QStringLiteral("usuń kalibrację"), wiersz_);
    wierszUklad->addWidget(wzor_, 1);
    wierszUklad->addWidget(usun_);
    uklad->addWidget(wiersz_);
    sprawdzenie_ = new QLabel(tresc);
    uwaga_ = new QLabel(tresc);
    uwaga_->setWordWrap(true);
    uklad->addWidget(sprawdzenie_);
    uklad->addWidget(uwaga_);
    uklad->addStretch();
    przewijanie->setWidget(tresc);
    zewn->addWidget(przewijanie);

    auto* przyciski = new QDialogButtonBox(this);
    anuluj_ = przyciski->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    zapisz_ = przyciski->addButton(QStringLiteral("Zapisz"), QDialogButtonBox::AcceptRole);
    zewn->addWidget(przyciski);

    connect(anuluj_, &QPushButton::clicked, this, &QDialog::reject);
    // Second guard: `przelicz` already disables the button without a calibration, but a click that
    // finds none still writes nothing.
    connect(zapisz_, &QPushButton::clicked, this, [this] {
        const auto k = kalibracja();
        if (!k)
            return;
        zapiszKalibracjeLux(*k, punkty());
        accept();
    });
    // Clears the stored calibration and points, then accepts, so the caller refreshes as it does
    // after a save.
    connect(usun_, &QPushButton::clicked, this, [this] {
        wyczyscKalibracjeLux();
        accept();
    });
    // The fields are connected only after they are filled, and the single `przelicz` call that
    // follows sets the initial visibility from the pre-filled values.
    for (QLineEdit* pole : pola_)
        connect(pole, &QLineEdit::textChanged, this, &KalibracjaLuxDialog::przelicz);
    przelicz();
}

// A capture still running when the dialog closes releases its sensor here, cancelling the
// light-channel subscription; the timer is a child of the dialog and goes with it.
KalibracjaLuxDialog::~KalibracjaLuxDialog()
{
    if (lapany_)
        lapany_->dispose();
}

PunktyKalibracji KalibracjaLuxDialog::punkty() const
{
    // Each field goes through `liczbaPL` into the point's optional value, so a field it cannot
    // read counts as a missing point.
    return {liczbaPL(pola_[0]->text()), liczbaPL(pola_[1]->text()), liczbaPL(pola_[2]->text()),
            liczbaPL(pola_[3]->text())};
}

std::optional<KalibracjaLux> KalibracjaLuxDialog::kalibracja() const { return kalibracjaZPunktow(punkty()); }

void KalibracjaLuxDialog::przelicz()
{
    const auto k = kalibracja();
    wiersz_->setVisible(k.has_value());
    sprawdzenie_->setVisible(k.has_value());
    uwaga_->setVisible(!k);
    zapisz_->setEnabled(k.has_value());
    if (k) {
        // The sign is taken from b and only its magnitude is printed, so a negative offset reads
        // as "- 3.50" rather than "+ -3.50".
        wzor_->setText(QStringLiteral("lux = ") + fmtLiczba(4, k->a) + QStringLiteral("*surowy ") +
                       (k->b >= 0 ? u'+' : u'-') + u' ' + fmtLiczba(2, std::abs(k->b)));
        // Check value at raw 100, e.g. a=1.25, b=-3.5 gives 121.5; non-finite or negative results
        // show as 0, the same clamp `LuxCzujnik::srednia` applies.
        double sto = 100 * k->a + k->b;
        if (!std::isfinite(sto) || sto < 0)
            sto = 0;
        sprawdzenie_->setText(QStringLiteral("Sprawdzenie: 100 lx na czujniku daje ") + fmtLux(sto) + u'.');
        return;
    }
    const PunktyKalibracji p = punkty();
    // Four filled fields that still give no calibration get a red warning; incomplete input gets a
    // neutral note, and the stylesheet is reset so the red does not stay.
    if (p.surowy1 && p.wzorzec1 && p.surowy2 && p.wzorzec2) {
        uwaga_->setText(QStringLiteral("Te punkty nie dają kalibracji — odczyty zbyt blisko siebie albo odwrotna kolejność."));
        uwaga_->setStyleSheet(QStringLiteral("color: #C62828;"));
    } else {
        uwaga_->setText(QStringLiteral("Bez dwóch kompletnych punktów obowiązuje odczyt surowy (bez przelicznika)."));
        uwaga_->setStyleSheet(QString());
    }
}

void KalibracjaLuxDialog::zlapPunkt(int punkt)
{
    // Only one capture runs at a time; both "złap" buttons stay disabled until `koniecLapania`.
    if (lapany_)
        return;
    for (QPushButton* b : zlap_)
        b->setEnabled(false);
    lapany_ = std::make_unique<LuxCzujnik>(endpoint_);
    lapany_->start();
    proby_ = 0;
    // Polls every 100 ms and stops at the first raw average or after 25 ticks, about 2.5 s.
    zegar_ = new QTimer(this);
    zegar_->setInterval(100);
    connect(zegar_, &QTimer::timeout, this, [this, punkt] {
        ++proby_;
        if (lapany_->sredniaSurowa() || proby_ >= 25)
            koniecLapania(punkt);
    });
    zegar_->start();
}

void KalibracjaLuxDialog::koniecLapania(int punkt)
{
    zegar_->stop();
    zegar_->deleteLater();
    zegar_ = nullptr;
    // The average and the error text are read before `dispose` and `reset`, which end the sensor.
    const auto srednia = lapany_->sredniaSurowa();
    const QString blad = lapany_->tekstBledu();
    lapany_->dispose();
    lapany_.reset();
    for (QPushButton* b : zlap_)
        b->setEnabled(true);
    // If the dialog was hidden during the capture, the result is dropped and no message box
    // appears over it.
    if (!isVisible())
        return;
    if (!srednia) {
        komunikat(this, blad.isEmpty() ? QStringLiteral("Brak odczytu z czujnika") : blad);
        return;
    }
    // Only the point's sensor field (the even index) is filled; the meter value is typed by hand.
    // The `textChanged` signal then triggers `przelicz`.
    pola_[punkt * 2]->setText(fmtLiczba(2, *srednia));
}

bool pokazOknoKalibracjiLux(QWidget* rodzic, engine::Endpoint czujnik)
{
    // Runs modally on the stack, so the dialog and any capture still in progress end when this
    // returns.
    KalibracjaLuxDialog d(czujnik, rodzic);
    return d.exec() == QDialog::Accepted;
}
