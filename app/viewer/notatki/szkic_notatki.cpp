/*
 * Keeps the state of a new note being written and of an existing note being edited. SzkicNotatki
 * copies photos and videos into the attachments folder, drives the voice recorder and lists every
 * file it made in utworzone_, emitting zmiana on each change. Asynchronous answers return through
 * QPointer guards, so a destroyed draft ignores them. zamknij stores a continuation that
 * sprobujZamknac runs only once no recording is starting and no video is being copied, and a
 * running recording is stopped first. When nothing is kept, the files made here are deleted.
 * EdycjaNotatki tracks the text, icon, colour and video changes and settles the copied videos in
 * zakoncz.
 */
#include "app/viewer/notatki/szkic_notatki.h"

#include "app/diag/dziennik.h"
#include "app/model/kody.h"
#include "app/plan/plan_pliki.h"
#include "app/viewer/notatki/zalaczniki.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

namespace {

// The clock used when no teraz service is given.
QDateTime zegarDomyslny()
{
    return QDateTime::currentDateTime();
}

} // namespace

SzkicNotatki::SzkicNotatki(QString folder, qint64 otwarto, QString cytat, Uslugi uslugi, QObject* parent)
    : QObject(parent), tekst(std::move(cytat)), folder_(std::move(folder)), otwarto_(otwarto), uslugi_(std::move(uslugi)),
      nagrywarka_(uslugi_.nagrywarka, uslugi_.zegarMs)
{
    // Missing services are filled with defaults, so later code calls them without checks.
    if (!uslugi_.teraz)
        uslugi_.teraz = zegarDomyslny;
    if (!uslugi_.komunikat)
        uslugi_.komunikat = [](const QString&) {};
    // Each recorder tick stores the elapsed milliseconds for the dialog; the sound level is not
    // used.
    nagrywarka_.naTik = [this](qint64 ms, std::optional<double>) {
        czasNagrania_ = ms;
        emit zmiana();
    };
    // An automatic stop after silence passes true, which shows the "Cisza" message when the file
    // is kept.
    nagrywarka_.naAutoStop = [this] { stopGlosu(true); };
}

SzkicNotatki::~SzkicNotatki() = default;

bool SzkicNotatki::dodajZdjecie(const QString& wybrany)
{
    QImageReader czytnik(wybrany);
    // The file is checked as a readable image before anything is copied.
    if (!czytnik.canRead()) {
        uslugi_.komunikat(QStringLiteral("Nie udało się dodać zdjęcia: plik nie jest obrazem"));
        return false;
    }
    QString nazwa;
    try {
        // The copy is named from the current time with a .jpg suffix; a failure throws, is logged
        // and is shown as a message.
        nazwa = skopiujZalacznik(wybrany, folder_, QStringLiteral(".jpg"), uslugi_.teraz());
    } catch (const std::exception& e) {
        Dziennik::blad(QStringLiteral("Zdjęcie do notatki"), QString::fromUtf8(e.what()));
        uslugi_.komunikat(QStringLiteral("Nie udało się dodać zdjęcia: ") + QString::fromUtf8(e.what()));
        return false;
    }
    // Every copy is listed, including photos later replaced, so a discarded draft removes all of
    // them.
    utworzone_ << nazwa;
    photo_ = nazwa;
    photoTs_ = uslugi_.teraz().toMSecsSinceEpoch();
    // A location found for the previous photo no longer applies.
    geo_.reset();
    emit zmiana();
    if (uslugi_.taguj) {
        QPointer<SzkicNotatki> ja(this);
        uslugi_.taguj(folder_ + u'/' + nazwa, [ja, nazwa](GeoFix f) {
            // An answer for a photo that was replaced in the meantime is dropped.
            if (!ja || ja->photo_ != nazwa)
                return;
            ja->geo_ = f;
            emit ja->zmiana();
        });
    }
    return true;
}

bool SzkicNotatki::dodajFilm(const QString& wybrany)
{
    // Refused while a video is already being copied or once closing has begun.
    if (dodajeFilm_ || zamkniety_)
        return false;
    dodajeFilm_ = true;
    emit zmiana();
    // A video of gigabytes is copied on a worker so that the dialog stays usable meanwhile.
    auto* obserwator = new QFutureWatcher<std::pair<QString, QString>>(this);
    connect(obserwator, &QFutureWatcherBase::finished, this, [this, obserwator] {
        // An empty name means the copy failed and the second member holds the error text.
        const auto [nazwa, blad] = obserwator->result();
        // The watcher is deleted later because this code runs inside its own signal.
        obserwator->deleteLater();
        dodajeFilm_ = false;
        if (!nazwa.isEmpty()) {
            utworzone_ << nazwa;
            wideo_ = nazwa;
        } else {
            Dziennik::blad(QStringLiteral("Film do notatki"), blad);
            uslugi_.komunikat(QStringLiteral("Nie udało się dodać filmu"));
        }
        emit zmiana();
        // A close requested during the copy was waiting for this.
        sprobujZamknac();
    });
    // The worker gets copies of the path, the folder and the time, which is taken here on the
    // calling thread, so it never touches this object.
    obserwator->setFuture(QtConcurrent::run([wybrany, folder = folder_, czas = uslugi_.teraz()] {
        try {
            return std::make_pair(skopiujZalacznik(wybrany, folder, QStringLiteral(".mp4"), czas), QString());
        } catch (const std::exception& e) {
            return std::make_pair(QString(), QString::fromUtf8(e.what()));
        }
    }));
    return true;
}

void SzkicNotatki::startGlosu()
{
    // Ignored while recording, while a start is pending, or after close.
    if (nagrywa_ || startuje_ || zamkniety_)
        return;
    try {
        // The folder is created before a name is picked in it.
        if (!QDir().mkpath(folder_)) {
            uslugi_.komunikat(QStringLiteral("Brak dostępu do folderu załączników"));
            return;
        }
        const QString nazwa = nazwaZalacznika(folder_, uslugi_.teraz(), QStringLiteral(".wav"));
        // While this flag is set, a requested close waits for the recorder's answer.
        startuje_ = true;
        emit zmiana();
        QPointer<SzkicNotatki> ja(this);
        // On success the voice note and its file are recorded and the length is cleared until the
        // stop measures it. The file is listed only after the start succeeded, since a failed
        // start removes it.
        nagrywarka_.start(folder_ + u'/' + nazwa, [ja, nazwa](bool ok) {
            if (!ja)
                return;
            ja->startuje_ = false;
            if (!ok) {
                ja->uslugi_.komunikat(QStringLiteral("Nie udało się włączyć nagrywania — mikrofon zajęty lub niedostępny"));
            } else {
                ja->nagrywa_ = true;
                ja->czasNagrania_ = 0;
                ja->audio_ = nazwa;
                ja->audioMs_.reset();
                ja->utworzone_ << nazwa;
            }
            emit ja->zmiana();
            // Lets a close that was waiting for the start go on.
            ja->sprobujZamknac();
        });
    } catch (const std::exception& e) {
        startuje_ = false;
        Dziennik::blad(QStringLiteral("Start nagrywania"), QString::fromUtf8(e.what()));
        uslugi_.komunikat(QStringLiteral("Nie udało się włączyć nagrywania"));
        emit zmiana();
    }
}

void SzkicNotatki::stopGlosu(bool automatycznie, std::function<void()> potem)
{
    // With no recording, the follow-up runs at once, so the close chain continues.
    if (!nagrywa_) {
        if (potem)
            potem();
        return;
    }
    // Read before stopping, because the recorder reports 0 once it has stopped.
    const qint64 trwalo = nagrywarka_.elapsed();
    // Cleared immediately, so a second stop or the close loop does not stop again.
    nagrywa_ = false;
    QPointer<SzkicNotatki> ja(this);
    nagrywarka_.stop([ja, trwalo, automatycznie, potem](std::optional<QString> sciezka) {
        if (!ja)
            return;
        if (sciezka && QFileInfo(*sciezka).isFile()) {
            // A positive length is kept within 1 and the int maximum; zero or less is stored as 0.
            // For example, 5400 stays 5400, and 3 000 000 000 becomes the int maximum.
            ja->audioMs_ = trwalo > 0 ? int(std::clamp<qint64>(trwalo, 1, std::numeric_limits<int>::max())) : 0;
            if (automatycznie)
                ja->uslugi_.komunikat(QStringLiteral("Cisza — nagranie zapisane"));
        } else {
            // Without a saved file the voice note is dropped from the draft.
            ja->audio_.reset();
            ja->audioMs_.reset();
        }
        emit ja->zmiana();
        if (potem)
            potem();
    });
}

bool SzkicNotatki::cosWpisano() const
{
    // Text made only of whitespace counts as nothing entered.
    return !tekst.trimmed().isEmpty() || photo_ || audio_ || wideo_;
}

void SzkicNotatki::zamknij(bool zapisz, std::function<void(bool)> potem)
{
    // From now on, new videos and recordings are refused.
    zamkniety_ = true;
    QPointer<SzkicNotatki> ja(this);
    poZamknieciu_ = [ja, zapisz, potem] {
        if (!ja)
            return;
        // Decided only when the continuation runs, after the last recording has stopped, so a
        // just-saved voice note counts.
        const bool zachowac = zapisz && ja->cosWpisano();
        if (!zachowac)
            ja->usunUtworzone();
        // potem is not called if the draft was destroyed before this point.
        potem(zachowac);
    };
    sprobujZamknac();
}

void SzkicNotatki::sprobujZamknac()
{
    // The close waits for a starting recording and a video being copied, then stops and keeps
    // a running recording.
    if (!poZamknieciu_ || startuje_ || dodajeFilm_)
        return;
    // The recording is stopped and kept, and the close is tried again once the stop has answered.
    if (nagrywa_) {
        QPointer<SzkicNotatki> ja(this);
        stopGlosu(false, [ja] {
            if (ja)
                ja->sprobujZamknac();
        });
        return;
    }
    // Moved out and cleared before the call, so the continuation runs only once even if it
    // re-enters.
    auto dalej = std::move(poZamknieciu_);
    poZamknieciu_ = nullptr;
    dalej();
}

void SzkicNotatki::usunUtworzone()
{
    for (const QString& n : std::as_const(utworzone_))
        usunZalacznik(folder_, n);
    // The names, the photo, the voice note and the video are all cleared, so the draft holds no
    // deleted file.
    utworzone_.clear();
    photo_.reset();
    audio_.reset();
    audioMs_.reset();
    wideo_.reset();
}

Note SzkicNotatki::zbudujNotatke(const Marker& marker, int64_t licznikNotatek) const
{
    Note n;
    // The id is the moment the editor opened, and the number follows the plan's counter.
    n.id = otwarto_;
    n.nr = licznikNotatek + 1;
    n.page = marker.page;
    n.x = marker.x;
    n.y = marker.y;
    // The stored text is trimmed and passed through kanonizujKody.
    n.text = kanonizujKody(tekst.trimmed());
    n.ts = uslugi_.teraz().toMSecsSinceEpoch();
    n.photo = photo_;
    // The photo time is kept only together with a photo.
    n.photoTs = photo_ ? photoTs_ : std::nullopt;
    // The recording length is carried only with a voice note; it may still be empty if the stop
    // never measured it.
    if (audio_) {
        n.audio = audio_;
        n.audioMs = audioMs_;
    }
    n.wideo = wideo_;
    return n;
}

EdycjaNotatki::EdycjaNotatki(QString folder, Note notatka, std::function<QDateTime()> teraz)
    : tekst(notatka.text), icon(notatka.icon), rgb(notatka.rgb), folder_(std::move(folder)), oryginal_(std::move(notatka)),
      teraz_(teraz ? std::move(teraz) : std::function<QDateTime()>(zegarDomyslny)), wideo_(oryginal_.wideo)
{
}

void EdycjaNotatki::dodajFilm(const QString& wybrany)
{
    // The copy throws before dodanoFilm is reached, so a failed copy records nothing.
    dodanoFilm(skopiujZalacznik(wybrany, folder_, QStringLiteral(".mp4"), teraz_()));
}

void EdycjaNotatki::dodanoFilm(const QString& nazwa)
{
    // Every video copied in this session is listed, including ones replaced later, so zakoncz can
    // delete those not kept.
    dodane_ << nazwa;
    wideo_ = nazwa;
}

std::optional<Note> EdycjaNotatki::zakoncz(bool zapisz)
{
    const QString nowy = kanonizujKody(tekst.trimmed());
    // The original photo and voice note count, and so does the current video.
    const bool maMedia = (oryginal_.photo && !oryginal_.photo->isEmpty()) || (oryginal_.audio && !oryginal_.audio->isEmpty()) || wideo_;
    // A note that never had a text (a photo alone) may still get a new colour or video; clearing
    // an existing text never saves.
    const bool tekstOk = !nowy.isEmpty() || (oryginal_.text.trimmed().isEmpty() && maMedia);
    // The canonical new text is compared with the stored text, so a change in spacing that trims
    // away does not count.
    const bool zmieniona = nowy != oryginal_.text || icon != oryginal_.icon || rgb != oryginal_.rgb || wideo_ != oryginal_.wideo;
    // On cancel, an invalid text or no change, every video copied here is deleted, the original
    // stays untouched and nothing is returned.
    if (!zapisz || !tekstOk || !zmieniona) {
        for (const QString& n : std::as_const(dodane_))
            usunZalacznik(folder_, n);
        dodane_.clear();
        return std::nullopt;
    }
    // When saving, only the copied video that became the note's video stays.
    for (const QString& n : std::as_const(dodane_))
        if (n != wideo_)
            usunZalacznik(folder_, n);
    dodane_.clear();
    // An earlier video that was replaced or detached is removed from the folder only now, at save.
    if (oryginal_.wideo && oryginal_.wideo != wideo_)
        usunZalacznik(folder_, *oryginal_.wideo);
    // Fields the editor does not touch are copied from the original note.
    Note n = oryginal_;
    n.text = nowy;
    n.icon = icon;
    n.rgb = rgb;
    n.wideo = wideo_;
    return n;
}
