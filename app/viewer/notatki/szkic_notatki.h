#pragma once
// The working state of the two note dialogs, apart from their widgets: what a new note holds
// while its editor is open (text, photo, voice note, video, the files made so far), and the
// changes of an existing note in the edit dialog.

#include "app/model/rekordy.h"
#include "app/viewer/notatki/geo.h"
#include "app/viewer/notatki/voice.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The pending pin a new note is placed at.
struct Marker {
    int page = 1;
    double x = 0;
    double y = 0;
    friend bool operator==(const Marker&, const Marker&) = default;
};

class SzkicNotatki : public QObject {
    Q_OBJECT
public:
    struct Uslugi {
        VoiceRecorder::Fabryka nagrywarka;
        // Asks the GPS service to tag a copied photo; none leaves photos untagged.
        std::function<void(const QString& sciezka, std::function<void(GeoFix)>)> taguj;
        std::function<QDateTime()> teraz;
        std::function<void(const QString&)> komunikat;
        // Steady milliseconds for the recording length; none uses the system's.
        VoiceRecorder::Zegar zegarMs;
    };

    // `folder`: the plan's attachments folder; `otwarto`: when the editor opened (the note's id).
    SzkicNotatki(QString folder, qint64 otwarto, QString cytat, Uslugi uslugi, QObject* parent = nullptr);
    ~SzkicNotatki() override;

    QString tekst;
    const QString& folder() const { return folder_; }
    qint64 otwarto() const { return otwarto_; }

    const std::optional<QString>& photo() const { return photo_; }
    std::optional<int64_t> photoTs() const { return photoTs_; }
    const std::optional<GeoFix>& geo() const { return geo_; }
    const std::optional<QString>& audio() const { return audio_; }
    std::optional<int> audioMs() const { return audioMs_; }
    const std::optional<QString>& wideo() const { return wideo_; }
    // Every file this dialog wrote into the attachments folder.
    const QStringList& utworzone() const { return utworzone_; }

    bool nagrywa() const { return nagrywa_; }
    bool startujeNagranie() const { return startuje_; }
    bool dodajeFilm() const { return dodajeFilm_; }
    qint64 czasNagraniaMs() const { return czasNagrania_; }

    // Copies a chosen photo in; a later one replaces the note's photo. False with a message.
    bool dodajZdjecie(const QString& wybrany);
    // Starts copying a chosen video on a worker (false while one is being added); `zmiana`
    // follows when it is in, or the message when it failed.
    bool dodajFilm(const QString& wybrany);
    void startGlosu();
    void stopGlosu(bool automatycznie, std::function<void()> potem = {});

    // Text (trimmed), photo, voice note or video.
    bool cosWpisano() const;
    // Closing: a running recording is stopped and kept first. With `zapisz` and something entered
    // the answer is true and the files stay; otherwise the files made here are deleted.
    void zamknij(bool zapisz, std::function<void(bool zachowac)> potem);
    // The new note: id = opening time, nr = counter + 1, ts = now, position from the pin.
    Note zbudujNotatke(const Marker& marker, int64_t licznikNotatek) const;

signals:
    void zmiana();

private:
    void usunUtworzone();
    void sprobujZamknac();

    QString folder_;
    qint64 otwarto_;
    Uslugi uslugi_;
    VoiceRecorder nagrywarka_;
    std::optional<QString> photo_;
    std::optional<int64_t> photoTs_;
    std::optional<GeoFix> geo_;
    std::optional<QString> audio_;
    std::optional<int> audioMs_;
    std::optional<QString> wideo_;
    QStringList utworzone_;
    bool nagrywa_ = false;
    bool startuje_ = false;
    bool dodajeFilm_ = false;
    bool zamkniety_ = false;
    std::function<void()> poZamknieciu_;
    qint64 czasNagrania_ = 0;
};

// The edit dialog's changes to an existing note.
class EdycjaNotatki {
public:
    EdycjaNotatki(QString folder, Note notatka, std::function<QDateTime()> teraz = {});

    QString tekst;
    std::optional<int> icon;
    std::optional<int> rgb;
    const std::optional<QString>& wideo() const { return wideo_; }
    const Note& oryginal() const { return oryginal_; }
    bool wybieraFilm() const { return wybieraFilm_; }
    void ustawWybieraFilm(bool b) { wybieraFilm_ = b; }

    // "Dodaj film" / "Zmień film"; throws BladZalacznika.
    void dodajFilm(const QString& wybrany);
    // A video already copied into the folder (by a worker) becomes the note's video.
    void dodanoFilm(const QString& nazwa);
    const QString& folder() const { return folder_; }
    QDateTime teraz() const { return teraz_(); }
    void odepnijFilm() { wideo_.reset(); }

    // The changed note when "Zapisz" was chosen and something differs; none otherwise. Videos
    // added here and not kept are deleted; a replaced or detached earlier video is removed.
    std::optional<Note> zakoncz(bool zapisz);

private:
    QString folder_;
    Note oryginal_;
    std::function<QDateTime()> teraz_;
    std::optional<QString> wideo_;
    QStringList dodane_;
    bool wybieraFilm_ = false;
};
