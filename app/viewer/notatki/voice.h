#pragma once
// Voice notes: the recorder with its automatic stop after silence, and the audio input it
// drives, which on this platform is the recorder plug-in behind its channel.

#include "engine/messenger.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// The audio input as the recorder needs it. Answers arrive later, on the UI thread.
class ZrodloNagrywania {
public:
    virtual ~ZrodloNagrywania() = default;
    virtual void maUprawnienie(std::function<void(bool)> odpowiedz) = 0;
    // WAV, 44.1 kHz, one channel, 16 bit, no automatic gain, echo cancelling or noise suppression.
    virtual void start(const QString& sciezka, std::function<void(bool ok, QString blad)> odpowiedz) = 0;
    // The finished file's path, none on failure.
    virtual void stop(std::function<void(std::optional<QString>)> odpowiedz) = 0;
    // Level reports in dBFS until przestanSluchac().
    virtual void sluchajPoziomu(std::function<void(double dbfs)> naPoziom) = 0;
    virtual void przestanSluchac() = 0;
};

// The recorder plug-in on the engine's audio-recorder channel; levels are asked for every 200 ms.
class ZrodloKanalowe : public ZrodloNagrywania {
public:
    explicit ZrodloKanalowe(engine::Endpoint aplikacja);
    ~ZrodloKanalowe() override;
    void maUprawnienie(std::function<void(bool)> odpowiedz) override;
    void start(const QString& sciezka, std::function<void(bool, QString)> odpowiedz) override;
    void stop(std::function<void(std::optional<QString>)> odpowiedz) override;
    void sluchajPoziomu(std::function<void(double)> naPoziom) override;
    void przestanSluchac() override;

private:
    engine::Endpoint aplikacja_;
    QTimer odpytywanie_;
    std::shared_ptr<bool> zyje_ = std::make_shared<bool>(true);
    std::function<void(double)> naPoziom_;
};

class VoiceRecorder : public QObject {
    Q_OBJECT
public:
    using Fabryka = std::function<std::unique_ptr<ZrodloNagrywania>()>;
    using Zegar = std::function<qint64()>;

    static constexpr double kProgCiszyDbfs = -40.0;
    static constexpr qint64 kMinimumMs = 1000;
    static constexpr qint64 kCiszaMs = 3000;
    static constexpr int kTikMs = 250;

    // `zegar` gives milliseconds on a steady clock; the default is the system's.
    explicit VoiceRecorder(Fabryka fabryka, Zegar zegar = {}, QObject* parent = nullptr);
    ~VoiceRecorder() override;

    // Elapsed time and, for level reports, the level in dBFS.
    std::function<void(qint64 ms, std::optional<double> dbfs)> naTik;
    // Called once when silence has lasted long enough.
    std::function<void()> naAutoStop;

    // Answers false when already recording, without permission, or when the input refuses;
    // a refused start leaves no file behind.
    void start(const QString& sciezka, std::function<void(bool)> gotowe);
    // The recorded file's path, or none; none at once when nothing records.
    void stop(std::function<void(std::optional<QString>)> gotowe);

    bool nagrywa() const { return start_.has_value(); }
    bool startuje() const { return startuje_; }
    qint64 elapsed() const;

    // True once at least 1 s has passed since the start and 3 s since the last sound.
    static bool shouldAutoStop(qint64 odStartuMs, qint64 odDzwiekuMs);

private:
    void poziom(double dbfs);
    void tik();
    qint64 teraz() const;

    Fabryka fabryka_;
    Zegar zegar_;
    std::unique_ptr<ZrodloNagrywania> zrodlo_;
    QTimer tiker_;
    std::optional<qint64> start_;
    qint64 ostatniDzwiek_ = 0;
    bool zatrzymuje_ = false;
    bool startuje_ = false;
    std::shared_ptr<bool> zyje_ = std::make_shared<bool>(true);
};
