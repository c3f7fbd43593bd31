/*
 * Builds the dialog that edits one note and the picker for the note's mark, and runs the edit
 * through editNote. The dialog writes each change into edycja_ straight away. Choosing a video
 * first asks the injected picker for a file, then copies the file on a worker thread while a flag
 * in edycja_ keeps the video button disabled. editNote waits for that flag to clear, then calls
 * edycja_'s zakoncz with the accept result and stores the note that comes back into the plan.
 */
#include "app/viewer/notatki/edycja_notatki_dialog.h"

#include "app/viewer/glify.h"
#include "app/model/kody.h"

#include "app/diag/dziennik.h"
#include "app/diag/komunikaty.h"
#include "app/viewer/notatki/lista_notatek.h"
#include "app/viewer/notatki/media_dialog.h"
#include "app/viewer/notatki/note_style.h"
#include "app/viewer/notatki/plan_notatek.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPixmap glifIkony(NoteIcon ikona, const QColor& kolor, int px)
{
    // A transparent px x px square with the note icon drawn over its full size.
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    rysujIkoneNotatki(p, QRectF(0, 0, px, px), ikona, kolor);
    return pm;
}

// A colour disc; the chosen one gets a ring in the foreground colour.
class DyskKoloru : public QToolButton {
public:
    // The disc size is fixed at 36 x 36. pierscien is set from outside, by
    // NoteLookPicker::odswiez, which then calls update.
    DyskKoloru(QColor kolor, QWidget* rodzic) : QToolButton(rodzic), kolor_(kolor) { setFixedSize(36, 36); }
    bool pierscien = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only r's centre is used. The 15-pixel radius equals 18 minus the 3-pixel inset, so the
        // disc ends exactly where the 3-pixel ring drawn at a 1.5 inset begins.
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (pierscien) {
            p.setPen(QPen(palette().color(QPalette::WindowText), 3));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kolor_);
        p.drawEllipse(r.center(), 15, 15);
    }

private:
    QColor kolor_;
};

} // namespace

// icon_ and rgb_ set to nullopt mean "automatic". The callbacks fire only on the user's clicks,
// while ustaw changes the shown state silently.
NoteLookPicker::NoteLookPicker(std::optional<int> icon, std::optional<int> rgb, bool maZdjecie, bool maGlos,
                               std::function<void(std::optional<int>)> naIkone,
                               std::function<void(std::optional<int>)> naKolor, QWidget* parent)
    : QWidget(parent), icon_(icon), rgb_(rgb), zdjecie_(maZdjecie), glos_(maGlos), naIkone_(std::move(naIkone)),
      naKolor_(std::move(naKolor))
{
    auto* uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(0, 0, 0, 0);
    auto* naglowek = new QHBoxLayout;
    glif_ = new QLabel(this);
    glif_->setFixedSize(22, 22);
    naglowek->addWidget(glif_);
    naglowek->addWidget(new QLabel(QStringLiteral("Znaczek jak w Adobe"), this), 1);
    // Auto clears both choices and reports nullopt through both callbacks.
    auto__ = new QPushButton(QStringLiteral("Auto"), this);
    connect(auto__, &QPushButton::clicked, this, [this] {
        icon_.reset();
        rgb_.reset();
        if (naIkone_)
            naIkone_(std::nullopt);
        if (naKolor_)
            naKolor_(std::nullopt);
        odswiez();
    });
    naglowek->addWidget(auto__);
    uklad->addLayout(naglowek);

    auto* chipy = new QGridLayout;
    // The chips sit four to a row, so chip 5 goes to row 1, column 1. Auto-exclusivity is off
    // because odswiez sets every chip's checked state from icon_.
    for (int i = 0; i < kLiczbaIkonNotatek; ++i) {
        auto* b = new QToolButton(this);
        b->setCheckable(true);
        b->setAutoExclusive(false);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setText(etykietaIkony(NoteIcon(i)));
        b->setIconSize(QSize(18, 18));
        connect(b, &QToolButton::clicked, this, [this, i] {
            icon_ = i;
            if (naIkone_)
                naIkone_(i);
            odswiez();
        });
        chipy->addWidget(b, i / 4, i % 4);
        chipy_ << b;
    }
    uklad->addLayout(chipy);

    auto* kolory = new QHBoxLayout;
    // The discs are built in palette order, which is the order odswiez relies on when it indexes
    // paletaNotatek() with a disc's position.
    for (const KolorPalety& k : paletaNotatek()) {
        auto* d = new DyskKoloru(kolorRgb(k.rgb), this);
        d->setToolTip(k.nazwa);
        const int wartosc = int(k.rgb);
        connect(d, &QToolButton::clicked, this, [this, wartosc] {
            rgb_ = wartosc;
            if (naKolor_)
                naKolor_(wartosc);
            odswiez();
        });
        kolory->addWidget(d);
        dyski_ << d;
    }
    kolory->addStretch();
    uklad->addLayout(kolory);
    odswiez();
}

void NoteLookPicker::ustaw(std::optional<int> icon, std::optional<int> rgb)
{
    icon_ = icon;
    rgb_ = rgb;
    odswiez();
}

QAbstractButton* NoteLookPicker::chip(int indeks) const
{
    return chipy_.value(indeks);
}

QAbstractButton* NoteLookPicker::dysk(int indeks) const
{
    return dyski_.value(indeks);
}

int NoteLookPicker::dyskZPierscieniem() const
{
    // The cast holds because dyski_ is filled only with DyskKoloru. Returns -1 when no disc
    // carries the ring.
    for (int i = 0; i < dyski_.size(); ++i)
        if (static_cast<DyskKoloru*>(dyski_[i])->pierscien)
            return i;
    return -1;
}

void NoteLookPicker::odswiez()
{
    // The ring goes to the disc whose colour equals the effective colour that noteRgbFor gives for
    // rgb_ and the photo and voice flags. With rgb_ empty, that can be the automatic colour's
    // disc, or no disc at all.
    const uint32_t efektywny = noteRgbFor(rgb_, zdjecie_, glos_);
    const QColor kolor = kolorRgb(efektywny);
    const NoteIcon ikona = noteIconZ(icon_);
    glif_->setPixmap(glifIkony(ikona, kolor, 22));
    auto__->setEnabled(icon_.has_value() || rgb_.has_value());
    for (int i = 0; i < chipy_.size(); ++i) {
        chipy_[i]->setIcon(glifIkony(NoteIcon(i), palette().color(QPalette::ButtonText), 18));
        // In automatic mode the header shows the icon that noteIconZ chose, but no chip is
        // checked.
        chipy_[i]->setChecked(icon_.has_value() && int(ikona) == i);
    }
    for (int i = 0; i < dyski_.size(); ++i) {
        auto* d = static_cast<DyskKoloru*>(dyski_[i]);
        d->pierscien = paletaNotatek()[i].rgb == efektywny;
        d->update();
    }
}

// Edits go into edycja_, built from the folder and a copy of the note's state. The note itself
// changes only when editNote applies the result.
EdycjaNotatkiDialog::EdycjaNotatkiDialog(const QString& folder, const Note& n, WyborPliku wybor, OtwieraczPlikow otwieracz,
                                         QWidget* parent, UslugiKodow kody)
    : QDialog(parent), folder_(folder), edycja_(folder, n), wybor_(std::move(wybor)), otwieracz_(std::move(otwieracz))
{
    setWindowTitle(QStringLiteral("Edytuj notatkę #%1, str. %2").arg(n.nr).arg(n.page));
    setMaximumWidth(560);
    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(new QLabel(QStringLiteral("Notatka"), this));
    pole_ = new QPlainTextEdit(n.text, this);
    pole_->setObjectName(QStringLiteral("tekst"));
    // The height leaves room for six text lines plus 12 pixels of frame.
    pole_->setFixedHeight(pole_->fontMetrics().lineSpacing() * 6 + 12);
    connect(pole_, &QPlainTextEdit::textChanged, this, [this] { edycja_.tekst = pole_->toPlainText(); });
    uklad->addWidget(pole_);
    // Without a code service, an empty widget takes the same object name, so a child named
    // pasekKodow exists either way.
    if (kody.kody) {
        kodWpis_ = new KodWpis(std::move(kody), [this](const QString& kod, int nr, const std::optional<QString>& wartosc) {
            // The inserted code replaces the whole text. setPlainText emits textChanged, which
            // updates edycja_.tekst.
            pole_->setPlainText(dopiszKod(pole_->toPlainText(), kod, nr, wartosc));
            pole_->moveCursor(QTextCursor::End);
        }, this);
        kodWpis_->setObjectName(QStringLiteral("pasekKodow"));
        uklad->addWidget(kodWpis_);
    } else {
        auto* pusty = new QWidget(this);
        pusty->setObjectName(QStringLiteral("pasekKodow"));
        uklad->addWidget(pusty);
    }
    wyglad_ = new NoteLookPicker(
        n.icon, n.rgb, n.photo && !n.photo->isEmpty(), n.audio && !n.audio->isEmpty(),
        [this](std::optional<int> i) { edycja_.icon = i; }, [this](std::optional<int> c) { edycja_.rgb = c; }, this);
    uklad->addWidget(wyglad_);
    if (n.audio && !n.audio->isEmpty()) {
        auto* w = new QHBoxLayout;
        w->addWidget(new QLabel(n.audioMs ? QStringLiteral("Notatka głosowa · ") + sekundyNagrania(*n.audioMs)
                                          : QStringLiteral("Notatka głosowa"),
                                this),
                     1);
        auto* graj = new QPushButton(QStringLiteral("Odtwórz"), this);
        const QString a = *n.audio;
        connect(graj, &QPushButton::clicked, this,
                [this, a] { otworzPlikNotatki(this, folder_, a, RodzajPliku::nagranie, otwieracz_); });
        w->addWidget(graj);
        uklad->addLayout(w);
    }
    if (n.photo && !n.photo->isEmpty()) {
        auto* foto = new QLabel(this);
        foto->setObjectName(QStringLiteral("zdjecie"));
        foto->setMinimumHeight(120);
        // A panorama is cut at the dialog's edge rather than widening it past its limit.
        foto->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
        QImage img;
        // For a 4000 x 3000 photo the requested box is 161 x 120, and keeping the aspect ratio
        // decodes it at 160 x 120. The guard on height keeps the division from running on a zero
        // or invalid size.
        if (const auto s = plikZalacznika(folder, *n.photo)) {
            QImageReader r(*s);
            r.setAutoTransform(true);
            const QSize pelny = r.size();
            if (pelny.isValid() && pelny.height() > 0)
                r.setScaledSize(pelny.scaled(QSize(pelny.width() * 120 / pelny.height() + 1, 120), Qt::KeepAspectRatio));
            img = r.read();
        }
        if (!img.isNull())
            foto->setPixmap(QPixmap::fromImage(img.scaledToHeight(120, Qt::SmoothTransformation)));
        else
            foto->setText(QStringLiteral("Brak pliku zdjęcia: ") + *n.photo);
        uklad->addWidget(foto);
    }
    // The video row is always built. odswiezFilm shows it only while the note has a video.
    wierszFilmu_ = new QWidget(this);
    auto* wf = new QHBoxLayout(wierszFilmu_);
    wf->setContentsMargins(0, 0, 0, 0);
    opisFilmu_ = new QLabel(wierszFilmu_);
    wf->addWidget(opisFilmu_, 1);
    auto* grajFilm = new QPushButton(QStringLiteral("Odtwórz"), wierszFilmu_);
    connect(grajFilm, &QPushButton::clicked, this, [this] {
        if (edycja_.wideo())
            otworzPlikNotatki(this, folder_, *edycja_.wideo(), RodzajPliku::film, otwieracz_);
    });
    wf->addWidget(grajFilm);
    auto* odepnij = new QToolButton(wierszFilmu_);
    odepnij->setObjectName(QStringLiteral("odepnij"));
    odepnij->setIcon(ikonaGlifu(GlifRamki::Zamknij, palette().color(QPalette::ButtonText), 18));
    odepnij->setToolTip(QStringLiteral("Odepnij film od notatki"));
    connect(odepnij, &QToolButton::clicked, this, [this] {
        edycja_.odepnijFilm();
        odswiezFilm();
    });
    wf->addWidget(odepnij);
    uklad->addWidget(wierszFilmu_);
    film_ = new QPushButton(this);
    film_->setObjectName(QStringLiteral("film"));
    connect(film_, &QPushButton::clicked, this, [this] {
        // A second click while a choice or copy is running, or a missing file picker, does
        // nothing. The flag set next disables the button until the copy ends.
        if (edycja_.wybieraFilm() || !wybor_)
            return;
        edycja_.ustawWybieraFilm(true);
        odswiezFilm();
        // The picker may answer after the dialog is gone, so each callback checks the guarded
        // pointer first.
        QPointer<EdycjaNotatkiDialog> ja(this);
        wybor_(QStringLiteral("Wybierz film"), rozszerzeniaFilmow(), [ja](std::optional<QString> plik) {
            if (!ja)
                return;
            // A cancelled choice only clears the flag.
            if (!plik) {
                ja->edycja_.ustawWybieraFilm(false);
                ja->odswiezFilm();
                return;
            }
            // Copied on a worker: a video of gigabytes must not freeze the dialog.
            auto* w = new QFutureWatcher<std::pair<QString, QString>>(ja);
            connect(w, &QFutureWatcherBase::finished, ja, [ja, w] {
                // An empty name marks a failed copy, with blad holding the reason.
                const auto [nazwa, blad] = w->result();
                w->deleteLater();
                if (!nazwa.isEmpty())
                    ja->edycja_.dodanoFilm(nazwa);
                else
                    komunikat(ja, QStringLiteral("Nie udało się dodać filmu: ") + blad);
                ja->edycja_.ustawWybieraFilm(false);
                ja->odswiezFilm();
            });
            // The worker gets copies of the source path, folder and time, so it never touches the
            // dialog. Any exception becomes an empty name and its message.
            w->setFuture(QtConcurrent::run([zrodlo = *plik, folder = ja->edycja_.folder(), czas = ja->edycja_.teraz()] {
                try {
                    return std::make_pair(skopiujZalacznik(zrodlo, folder, QStringLiteral(".mp4"), czas), QString());
                } catch (const std::exception& e) {
                    return std::make_pair(QString(), QString::fromUtf8(e.what()));
                }
            }));
        });
    });
    uklad->addWidget(film_, 0, Qt::AlignLeft);
    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch();
    auto* anuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    auto* zapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    zapisz->setObjectName(QStringLiteral("zapisz"));
    zapisz->setDefault(true);
    connect(anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(zapisz, &QPushButton::clicked, this, &QDialog::accept);
    przyciski->addWidget(anuluj);
    przyciski->addWidget(zapisz);
    uklad->addLayout(przyciski);
    odswiezFilm();
    pole_->setFocus();
}

void EdycjaNotatkiDialog::odswiezFilm()
{
    // The button reads "Zmień" or "Dodaj" depending on whether a video is attached, and stays
    // disabled while a choice or copy runs.
    const auto& w = edycja_.wideo();
    wierszFilmu_->setVisible(w.has_value());
    if (w)
        opisFilmu_->setText(QStringLiteral("Film ") + rozmiarZalacznikaPliku(folder_, *w));
    film_->setText(w ? QStringLiteral("Zmień film") : QStringLiteral("Dodaj film"));
    film_->setEnabled(!edycja_.wybieraFilm());
}

// Returns false when the id is unknown, when zakoncz returns nothing, when zastapNotatke refuses,
// or when saving throws. The error is logged and reported through the plan. Returns true after a
// successful save.
bool editNote(QWidget* ekran, PlanNotatek& plan, int64_t id, WyborPliku wybor, OtwieraczPlikow otwieracz,
              UslugiKodow kody)
{
    const Note* n = notatkaPoId(plan.notatki(), id);
    if (!n)
        return false;
    EdycjaNotatkiDialog d(plan.folderZalacznikow(), *n, std::move(wybor), std::move(otwieracz), ekran, std::move(kody));
    const bool zapisz = d.exec() == QDialog::Accepted;
    // A video still being copied is waited for, so that it is either kept or removed.
    while (d.edycja().wybieraFilm())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The accept result goes into zakoncz, which returns the changed note, or nothing when there
    // is nothing to store.
    const auto zmieniona = d.edycja().zakoncz(zapisz);
    if (!zmieniona)
        return false;
    try {
        if (!zastapNotatke(plan, *zmieniona))
            return false;
        plan.komunikat(QStringLiteral("Notatka #%1 zapisana").arg(zmieniona->nr));
    } catch (const std::exception& e) {
        Dziennik::blad(QStringLiteral("Zapis edytowanej notatki"), QString::fromUtf8(e.what()));
        plan.komunikat(QStringLiteral("Nie udało się zapisać notatki: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}
