/*
 * Builds and runs the editor for a new note. The dialog owns a SzkicNotatki draft: the text field
 * writes into its `tekst` on every change, the photo, film and voice buttons hand files and
 * recordings to it, and its `zmiana` signal drives odswiez, which rebuilds every row and button
 * state from the draft. Closing always goes through zakoncz, which sets zamyka_ and asks the draft
 * to close; only the draft's callback sets zachowac_ and ends the dialog. openNoteEditor opens the
 * dialog on a copy of the pending pin, waits up to ten seconds for that answer after exec returns,
 * then builds the note from the draft.
 */
#include "app/viewer/notatki/notatka_dialog.h"

#include "app/diag/dziennik.h"
#include "app/diag/komunikaty.h"
#include "app/plan/plan_pliki.h"
#include "app/viewer/notatki/media_dialog.h"
#include "app/viewer/notatki/plan_notatek.h"
#include "app/viewer/glify.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputMethod>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Formats milliseconds as mm:ss. With zaokraglij the seconds are rounded (61500 ms gives 62 s,
// "01:02"); without it they are truncated ("01:01"). Minutes are not wrapped into hours, so
// 3600000 ms gives "60:00".
QString mmss(qint64 ms, bool zaokraglij)
{
    const qint64 s = zaokraglij ? std::llround(double(ms) / 1000.0) : ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Returns a row holding a label and a "Odtwórz" button and hands both back through the reference
// parameters; the label takes the stretch, so the button keeps its natural width.
QWidget* wiersz(QWidget* rodzic, QLabel*& opis, QPushButton*& graj)
{
    auto* w = new QWidget(rodzic);
    auto* u = new QHBoxLayout(w);
    u->setContentsMargins(0, 0, 0, 0);
    opis = new QLabel(w);
    u->addWidget(opis, 1);
    graj = new QPushButton(QStringLiteral("Odtwórz"), w);
    u->addWidget(graj);
    return w;
}

} // namespace

QColor kolorWygaszony(const QPalette& paleta)
{
    // The palette's disabled button-text colour, so the dimmed icon follows the current style.
    return paleta.color(QPalette::Disabled, QPalette::ButtonText);
}

NotatkaDialog::NotatkaDialog(int64_t numer, int page, const QString& folder, qint64 otwarto, const QString& cytat,
                             UslugiEdytora uslugi, QWidget* parent)
    : QDialog(parent), folder_(folder), uslugi_(std::move(uslugi))
{
    // The draft's message callback is wrapped: a handler supplied by the caller wins, otherwise
    // the message is shown on this dialog. The QPointer makes a message arriving after the dialog
    // is destroyed do nothing.
    QPointer<NotatkaDialog> ja(this);
    auto zewnetrzny = uslugi_.szkic.komunikat;
    uslugi_.szkic.komunikat = [ja, zewnetrzny](const QString& t) {
        if (zewnetrzny)
            zewnetrzny(t);
        else if (ja)
            komunikat(ja, t);
    };
    // Created after the wrapper, so the draft receives the wrapped services.
    szkic_ = std::make_unique<SzkicNotatki>(folder, otwarto, cytat, uslugi_.szkic);
    naglowek_ = QStringLiteral("Notatka #%1, str. %2").arg(numer).arg(page);
    setWindowTitle(naglowek_);
    setMaximumWidth(560);
    auto* uklad = new QVBoxLayout(this);
    // Narrow windows are allowed: below 430 pixels the buttons move to a second row.
    uklad->setSizeConstraint(QLayout::SetNoConstraint);
    tytul_ = new QLabel(this);
    tytul_->setObjectName(QStringLiteral("tytul"));
    uklad->addWidget(tytul_);
    uklad->addWidget(new QLabel(QStringLiteral("Notatka"), this));
    pole_ = new QPlainTextEdit(cytat, this);
    pole_->setObjectName(QStringLiteral("tekst"));
    // Three text lines plus 12 pixels for the frame and margins.
    pole_->setFixedHeight(pole_->fontMetrics().lineSpacing() * 3 + 12);
    // Keeps the draft's text equal to the field after every edit.
    connect(pole_, &QPlainTextEdit::textChanged, this, [this] { szkic_->tekst = pole_->toPlainText(); });
    uklad->addWidget(pole_);
    auto* kody = new QScrollArea(this);
    kody->setObjectName(QStringLiteral("pasekKodow"));
    kody->setFrameShape(QFrame::NoFrame);
    kody->setWidgetResizable(true);
    // The code bar takes no height unless code services exist; then it is sized to KodWpis's hint
    // plus 4 pixels.
    kody->setFixedHeight(0);
    if (uslugi_.kody.kody) {
        kodWpis_ = new KodWpis(uslugi_.kody, [this](const QString& kod, int n, const std::optional<QString>& wartosc) {
            // A chosen code rewrites the whole text through dopiszKod, then the cursor goes to the
            // end and the field takes focus again.
            pole_->setPlainText(dopiszKod(pole_->toPlainText(), kod, n, wartosc));
            pole_->moveCursor(QTextCursor::End);
            pole_->setFocus();
        }, kody);
        kody->setWidget(kodWpis_);
        kody->setFixedHeight(kodWpis_->sizeHint().height() + 4);
    }
    uklad->addWidget(kody);
    foto_ = new QLabel(this);
    foto_->setObjectName(QStringLiteral("zdjecie"));
    foto_->setFixedHeight(kWysokoscZdjecia);
    // A panorama is cut at the dialog's edge rather than widening it past its limit.
    foto_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    uklad->addWidget(foto_);
    wierszGps_ = new QWidget(this);
    {
        auto* g = new QHBoxLayout(wierszGps_);
        g->setContentsMargins(0, 0, 0, 0);
        auto* pinezka = new QLabel(wierszGps_);
        pinezka->setPixmap(obrazGlifu(GlifRamki::Pinezka, QColor(0xC6, 0x28, 0x28), 16));
        g->addWidget(pinezka);
        gps_ = new QLabel(wierszGps_);
        gps_->setObjectName(QStringLiteral("gps"));
        g->addWidget(gps_, 1);
    }
    uklad->addWidget(wierszGps_);
    // Filled in by wiersz through the reference parameter.
    QPushButton* grajGlos = nullptr;
    wierszGlosu_ = wiersz(this, opisGlosu_, grajGlos);
    connect(grajGlos, &QPushButton::clicked, this, [this] {
        // Plays only when the draft holds a recording; the click is ignored otherwise.
        if (szkic_->audio())
            otworzPlikNotatki(this, folder_, *szkic_->audio(), RodzajPliku::nagranie, uslugi_.otwieracz);
    });
    uklad->addWidget(wierszGlosu_);
    QPushButton* grajFilm = nullptr;
    wierszFilmu_ = wiersz(this, opisFilmu_, grajFilm);
    connect(grajFilm, &QPushButton::clicked, this, [this] {
        if (szkic_->wideo())
            otworzPlikNotatki(this, folder_, *szkic_->wideo(), RodzajPliku::film, uslugi_.otwieracz);
    });
    uklad->addWidget(wierszFilmu_);

    narzedzia_ = new QWidget(this);
    auto* n = new QHBoxLayout(narzedzia_);
    n->setContentsMargins(0, 0, 0, 0);
    dyktowanie_ = new QPushButton(narzedzia_);
    dyktowanie_->setObjectName(QStringLiteral("dyktowanie"));
    dyktowanie_->setToolTip(QStringLiteral("Dyktowanie niedostępne na Windows — wpisz tekst"));
    // Dimmed: drawn in the muted colour of things that cannot be used, and it does nothing.
    dyktowanie_->setIcon(ikonaGlifu(GlifRamki::Mikrofon, kolorWygaszony(palette()), 20));
    dyktowanie_->setIconSize(QSize(20, 20));
    dyktowanie_->setFlat(true);
    glos_ = new QPushButton(narzedzia_);
    glos_->setObjectName(QStringLiteral("glos"));
    connect(glos_, &QPushButton::clicked, this, [this] {
        // The same button starts and stops recording, chosen by the draft's current state.
        if (szkic_->nagrywa())
            szkic_->stopGlosu(false);
        else
            szkic_->startGlosu();
    });
    zdjecie_ = new QPushButton(QStringLiteral("Zdjęcie"), narzedzia_);
    connect(zdjecie_, &QPushButton::clicked, this, [this] {
        if (!uslugi_.wybor)
            return;
        // The chooser may answer after the dialog is gone or after closing has begun; both cases
        // drop the choice.
        QPointer<NotatkaDialog> d(this);
        uslugi_.wybor(QStringLiteral("Wybierz zdjęcie"), rozszerzeniaZdjec(), [d](std::optional<QString> p) {
            if (d && p && !d->zamyka_)
                d->szkic_->dodajZdjecie(*p);
        });
    });
    film_ = new QPushButton(QStringLiteral("Film"), narzedzia_);
    connect(film_, &QPushButton::clicked, this, [this] {
        // wybieraFilm_ refuses a second chooser while one is open and, through odswiez, disables
        // the button; the answer clears it even when nothing was chosen.
        if (!uslugi_.wybor || wybieraFilm_)
            return;
        wybieraFilm_ = true;
        odswiez();
        QPointer<NotatkaDialog> d(this);
        uslugi_.wybor(QStringLiteral("Wybierz film"), rozszerzeniaFilmow(), [d](std::optional<QString> p) {
            if (!d)
                return;
            d->wybieraFilm_ = false;
            if (p && !d->zamyka_)
                d->szkic_->dodajFilm(*p);
            d->odswiez();
        });
    });
    for (QPushButton* b : {dyktowanie_, glos_, zdjecie_, film_})
        n->addWidget(b);
    n->addStretch();
    przyciski_ = new QWidget(this);
    auto* p = new QHBoxLayout(przyciski_);
    p->setContentsMargins(0, 0, 0, 0);
    p->addStretch();
    anuluj_ = new QPushButton(QStringLiteral("Anuluj"), przyciski_);
    zapisz_ = new QPushButton(QStringLiteral("Zapisz"), przyciski_);
    zapisz_->setDefault(true);
    connect(anuluj_, &QPushButton::clicked, this, [this] { zakoncz(false); });
    connect(zapisz_, &QPushButton::clicked, this, [this] { zakoncz(true); });
    p->addWidget(anuluj_);
    p->addWidget(zapisz_);
    dol_ = new QGridLayout;
    uklad->addLayout(dol_);
    // Starts in the one-row layout; resizeEvent switches to two rows when the window is narrow.
    ulozPrzyciski(false);

    // After each show the field is polled every 60 ms, at most 12 attempts (about 0.7 s), until it
    // is visible.
    klawiatura_ = new QTimer(this);
    klawiatura_->setInterval(60);
    connect(klawiatura_, &QTimer::timeout, this, [this] {
        // The field is focused and the keyboard asked for once it is really on screen.
        if (pole_->isVisible()) {
            pole_->setFocus();
            QGuiApplication::inputMethod()->show();
            klawiatura_->stop();
        } else if (++proby_ >= 12) {
            klawiatura_->stop();
        }
    });
    connect(szkic_.get(), &SzkicNotatki::zmiana, this, &NotatkaDialog::odswiez);
    odswiez();
}

void NotatkaDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The attempt count starts again on every show, so a reopened dialog gets the full 12 tries.
    proby_ = 0;
    klawiatura_->start();
    pole_->setFocus();
}

void NotatkaDialog::ulozPrzyciski(bool waski)
{
    dwaRzedy_ = waski;
    // Removed before being re-added, so each widget holds one grid cell in either layout.
    dol_->removeWidget(narzedzia_);
    dol_->removeWidget(przyciski_);
    if (waski) {
        dol_->addWidget(narzedzia_, 0, 0);
        dol_->addWidget(przyciski_, 1, 0, Qt::AlignRight);
    } else {
        dol_->addWidget(narzedzia_, 0, 0);
        dol_->addWidget(przyciski_, 0, 1, Qt::AlignRight);
    }
}

void NotatkaDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // A width of 429 gives two rows, 430 one; the layout is rebuilt only when the state changes.
    const bool waski = width() < kWaskiPonizej;
    if (waski != dwaRzedy_)
        ulozPrzyciski(waski);
}

void NotatkaDialog::odswiez()
{
    const SzkicNotatki& s = *szkic_;
    QString t = naglowek_;
    // While recording, a red dot and the elapsed time (truncated to whole seconds) follow the
    // heading.
    if (s.nagrywa())
        t += QStringLiteral("  <span style='color:#d32f2f'>●</span> ") + mmss(s.czasNagraniaMs(), false);
    tytul_->setText(t);
    // odswiez runs on every draft change, so the photo is decoded only when its file name differs
    // from the one shown.
    if (s.photo() && zdjeciePokazane_ != *s.photo()) {
        zdjeciePokazane_ = *s.photo();
        QImage img;
        if (const auto plik = plikZalacznika(folder_, *s.photo())) {
            QImageReader r(*plik);
            r.setAutoTransform(true);
            // The size is read before decoding; a taller photo is decoded already reduced, e.g.
            // 4000x3000 fits into 4000x120 as 160x120.
            const QSize pelny = r.size();
            if (pelny.isValid() && pelny.height() > kWysokoscZdjecia)
                r.setScaledSize(pelny.scaled(QSize(pelny.width(), kWysokoscZdjecia), Qt::KeepAspectRatio));
            img = r.read();
        }
        // scaledToHeight makes the preview exactly 120 pixels high, enlarging a smaller photo; a
        // missing or undecodable file leaves an empty pixmap.
        foto_->setPixmap(img.isNull() ? QPixmap()
                                      : QPixmap::fromImage(img.scaledToHeight(kWysokoscZdjecia, Qt::SmoothTransformation)));
    }
    foto_->setVisible(s.photo().has_value());
    // The GPS row needs a photo and a geo fix that has a position.
    const bool gps = s.photo() && s.geo() && s.geo()->maPozycje();
    gps_->setText(gps ? s.geo()->label() : QString());
    wierszGps_->setVisible(gps);
    // The playback row stays hidden while a recording is running.
    wierszGlosu_->setVisible(s.audio().has_value() && !s.nagrywa());
    if (s.audio())
        opisGlosu_->setText(QStringLiteral("Notatka głosowa ") + mmss(s.audioMs().value_or(0), true));
    wierszFilmu_->setVisible(s.wideo().has_value());
    if (s.wideo())
        opisFilmu_->setText(QStringLiteral("Film ") + rozmiarZalacznikaPliku(folder_, *s.wideo()));
    glos_->setText(s.nagrywa() ? QStringLiteral("Zakończ notatkę głosową") : QStringLiteral("Notatka głosowa"));
    glos_->setStyleSheet(s.nagrywa() ? QStringLiteral("background:#ffdad6;color:#b3261e;") : QString());
    // Every button is disabled once closing has begun.
    glos_->setEnabled(!s.startujeNagranie() && !zamyka_);
    film_->setEnabled(!wybieraFilm_ && !s.dodajeFilm() && !zamyka_);
    zdjecie_->setEnabled(!zamyka_);
    zapisz_->setEnabled(!zamyka_);
    anuluj_->setEnabled(!zamyka_);
    dopasujWysokosc();
}

void NotatkaDialog::dopasujWysokosc()
{
    // The layout leaves the size to the window (narrow windows are allowed), so the window
    // grows by itself when a photo or a recording row appears, within the screen.
    if (!isVisible())
        return;    // shown at its size hint, which already counts what it holds
    QLayout* l = layout();
    l->activate();
    // Uses the height needed at the current width when the layout supports it.
    const int potrzebna = l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalSizeHint().height();
    int wysokosc = std::max(height(), potrzebna);
    if (const QScreen* s = screen())
        wysokosc = std::min(wysokosc, s->availableGeometry().height() - 40);
    if (wysokosc > height())
        resize(width(), wysokosc);
}

bool NotatkaDialog::cosWpisano() const
{
    const SzkicNotatki& s = *szkic_;
    // Whitespace-only text does not count as entered.
    return !pole_->toPlainText().trimmed().isEmpty() || s.photo() || s.audio() || s.wideo() || s.nagrywa();
}

void NotatkaDialog::zakoncz(bool zapisz)
{
    // A second close request is ignored; zamyka_ is set before odswiez so the buttons are disabled
    // at once.
    if (zamyka_)
        return;
    zamyka_ = true;
    odswiez();
    QPointer<NotatkaDialog> ja(this);
    // The draft decides whether anything is kept; its answer can be false even after Zapisz.
    szkic_->zamknij(zapisz, [ja](bool zachowac) {
        if (!ja)
            return;
        ja->zachowac_ = zachowac;
        ja->done(zachowac ? QDialog::Accepted : QDialog::Rejected);
    });
}

void NotatkaDialog::reject()
{
    // Once the draft has answered, the dialog is closing anyway and the reject passes straight
    // through.
    if (zachowac_) {
        QDialog::reject();
        return;
    }
    // Escape during closing is ignored.
    if (zamyka_)
        return;
    // Escape and the window's close button count as "Anuluj", but what was entered is not
    // thrown away without a question.
    if (cosWpisano()) {
        QMessageBox pytanie(QMessageBox::Question, QStringLiteral("Odrzucić notatkę?"),
                            QStringLiteral("Wpisany tekst i dodane pliki zostaną usunięte."), QMessageBox::NoButton, this);
        pytanie.setObjectName(QStringLiteral("pytanieOdrzuc"));
        auto* odrzuc = pytanie.addButton(QStringLiteral("Odrzuć"), QMessageBox::DestructiveRole);
        auto* wroc = pytanie.addButton(QStringLiteral("Wróć do notatki"), QMessageBox::RejectRole);
        // "Wróć do notatki" is both the default and the escape button, so Enter or Escape in the
        // question keeps the note.
        pytanie.setDefaultButton(wroc);
        pytanie.setEscapeButton(wroc);
        pytanie.exec();
        if (pytanie.clickedButton() != odrzuc)
            return;
    }
    zakoncz(false);
}

void openNoteEditor(QWidget* ekran, PlanNotatek& plan, std::optional<Marker>& marker, bool& edytorOtwarty,
                    const QString& cytat, UslugiEdytora uslugi, const std::function<void(const Note&)>& poZapisie)
{
    // Without a pending pin there is nowhere to place the note.
    if (!marker) {
        komunikat(ekran, QStringLiteral("Najpierw przytrzymaj rysik w miejscu notatki"));
        return;
    }
    // edytorOtwarty stays true until this function returns, so a second request meanwhile does
    // nothing.
    if (edytorOtwarty)
        return;
    edytorOtwarty = true;
    // A copy of the pin at opening time; the shared marker may change while the dialog runs.
    const Marker moj = *marker;
    const qint64 otwarto = QDateTime::currentMSecsSinceEpoch();
    // The heading shows the note counter plus one.
    NotatkaDialog d(plan.licznikNotatek() + 1, moj.page, plan.folderZalacznikow(), otwarto, cytat, std::move(uslugi), ekran);
    d.exec();
    // A close that is still stopping a recording finishes before the note is built.
    QDeadlineTimer limit(10000);
    // Waits in 50 ms steps for the draft's answer, at most 10 seconds.
    while (!d.zachowac() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // zapisana starts true when nothing is to be kept, including a timeout with no answer, so
    // those clear the pin; when the note is to be saved it starts false and turns true only after
    // dodajNowaNotatke succeeds.
    bool zapisana = !d.zachowac().value_or(false);
    if (d.zachowac().value_or(false)) {
        try {
            const Note n = dodajNowaNotatke(plan, d.szkic(), moj);
            zapisana = true;
            if (poZapisie)
                poZapisie(n);
        } catch (const std::exception& e) {
            Dziennik::blad(QStringLiteral("Zapis nowej notatki"), QString::fromUtf8(e.what()));
            komunikat(ekran, QStringLiteral("Nie udało się zapisać notatki: ") + QString::fromUtf8(e.what()));
        }
    }
    // A failed save keeps the pin, so the note can be placed again at the same spot.
    if (zapisana && marker && *marker == moj)
        marker.reset();
    edytorOtwarty = false;
}
