/*
 * Records voice notes through the engine's audio-recorder plug-in channel. ZrodloKanalowe sends
 * the hasPermission, start, stop and getAmplitude calls and checks a weak pointer in each answer,
 * so answers that arrive after it is gone are dropped. VoiceRecorder gets a fresh source from the
 * factory for each recording, asks permission and then starts. It measures the time with its
 * clock, updates the dialog through naTik and fires naAutoStop once after enough silence. stop
 * hands the source to its own pending stop call, and the next start creates a new one.
 */
#include "app/viewer/notatki/voice.h"

#include "app/diag/dziennik.h"
#include "engine/channels.h"
#include "engine/registrar.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

engine::MethodChannel kanalNagrywania(engine::Endpoint e)
{
    // A channel object is built for each call from the endpoint and the recorder plug-in's channel
    // name.
    return engine::MethodChannel(e, engine::pluginChannel(engine::PluginKind::AudioRecorder));
}

} // namespace

ZrodloKanalowe::ZrodloKanalowe(engine::Endpoint aplikacja) : aplikacja_(aplikacja)
{
    // While listening, the level is asked for every 200 ms.
    odpytywanie_.setInterval(200);
    QObject::connect(&odpytywanie_, &QTimer::timeout, [this] {
        std::weak_ptr<bool> zyje = zyje_;
        kanalNagrywania(aplikacja_).invokeMethod(
            QStringLiteral("getAmplitude"), {}, [this, zyje](const engine::MethodResponse& r) {
                // Dropped when the source is gone, nobody listens any more, or the call failed.
                if (zyje.expired() || !naPoziom_ || !r.ok())
                    return;
                // The "current" value is forwarded, with -160 as the fallback when it is not a
                // number.
                if (const engine::Value* v = r.value.find(QStringLiteral("current")))
                    naPoziom_(v->toDouble(-160.0));
            });
    });
}

ZrodloKanalowe::~ZrodloKanalowe() = default;

void ZrodloKanalowe::maUprawnienie(std::function<void(bool)> odpowiedz)
{
    std::weak_ptr<bool> zyje = zyje_;
    kanalNagrywania(aplikacja_).invokeMethod(QStringLiteral("hasPermission"), {},
                                             [zyje, odpowiedz](const engine::MethodResponse& r) {
                                                 // True only when the call succeeded and answered
                                                 // true.
                                                 if (!zyje.expired())
                                                     odpowiedz(r.ok() && r.value.toBool());
                                             });
}

void ZrodloKanalowe::start(const QString& sciezka, std::function<void(bool, QString)> odpowiedz)
{
    using engine::Value;
    // WAV, 44100 Hz, mono, with gain, echo cancelling and noise suppression all off.
    const Value args(engine::ValueMap{
        {Value("path"), Value(sciezka)},
        {Value("encoder"), Value("wav")},
        {Value("sampleRate"), Value(int32_t{44100})},
        {Value("numChannels"), Value(int32_t{1})},
        {Value("autoGain"), Value(false)},
        {Value("echoCancel"), Value(false)},
        {Value("noiseSuppress"), Value(false)},
    });
    std::weak_ptr<bool> zyje = zyje_;
    kanalNagrywania(aplikacja_).invokeMethod(QStringLiteral("start"), args,
                                             [zyje, odpowiedz](const engine::MethodResponse& r) {
                                                 if (zyje.expired())
                                                     return;
                                                 // A missing plug-in gets its own text; other errors
                                                 // give the message, or the code when the message is
                                                 // empty.
                                                 if (r.ok())
                                                     odpowiedz(true, {});
                                                 else if (r.kind == engine::MethodResponse::Kind::NotImplemented)
                                                     odpowiedz(false, QStringLiteral("brak wtyczki nagrywania"));
                                                 else
                                                     odpowiedz(false, r.message.isEmpty() ? r.code : r.message);
                                             });
}

void ZrodloKanalowe::stop(std::function<void(std::optional<QString>)> odpowiedz)
{
    std::weak_ptr<bool> zyje = zyje_;
    kanalNagrywania(aplikacja_).invokeMethod(QStringLiteral("stop"), {},
                                             [zyje, odpowiedz](const engine::MethodResponse& r) {
                                                 if (zyje.expired())
                                                     return;
                                                 // Only a non-empty string counts as the saved file's
                                                 // path; anything else means no file.
                                                 if (r.ok() && r.value.is<QString>() && !r.value.as<QString>().isEmpty())
                                                     odpowiedz(r.value.as<QString>());
                                                 else
                                                     odpowiedz(std::nullopt);
                                             });
}

void ZrodloKanalowe::sluchajPoziomu(std::function<void(double)> naPoziom)
{
    // The listener is set before polling starts, so the first answer has somewhere to go.
    naPoziom_ = std::move(naPoziom);
    odpytywanie_.start();
}

void ZrodloKanalowe::przestanSluchac()
{
    odpytywanie_.stop();
    // Any amplitude answer still pending is then dropped by the listener check.
    naPoziom_ = nullptr;
}

VoiceRecorder::VoiceRecorder(Fabryka fabryka, Zegar zegar, QObject* parent)
    : QObject(parent), fabryka_(std::move(fabryka)), zegar_(std::move(zegar))
{
    // Without a given clock, a timer started now is shared with the lambda and measures steady
    // milliseconds.
    if (!zegar_) {
        auto t = std::make_shared<QElapsedTimer>();
        t->start();
        zegar_ = [t] { return t->elapsed(); };
    }
    // The tick refreshes the elapsed time shown even when no level answer arrives.
    tiker_.setInterval(kTikMs);
    connect(&tiker_, &QTimer::timeout, this, &VoiceRecorder::tik);
}

VoiceRecorder::~VoiceRecorder()
{
    tiker_.stop();
    // Destroyed while recording: polling ends and the plug-in is told to stop, so its file gets
    // closed.
    if (zrodlo_ && nagrywa()) {
        zrodlo_->przestanSluchac();
        // The plug-in closes its file only when told to; the answer is not waited for.
        zrodlo_->stop([](std::optional<QString>) {});
    }
}

qint64 VoiceRecorder::teraz() const
{
    return zegar_();
}

qint64 VoiceRecorder::elapsed() const
{
    // 0 when no recording has started.
    return start_ ? teraz() - *start_ : 0;
}

bool VoiceRecorder::shouldAutoStop(qint64 odStartuMs, qint64 odDzwiekuMs)
{
    // Stops only after the minimum recording time and only after a long enough stretch without
    // sound.
    return odStartuMs >= kMinimumMs && odDzwiekuMs >= kCiszaMs;
}

void VoiceRecorder::start(const QString& sciezka, std::function<void(bool)> gotowe)
{
    // A second start is refused at once with false.
    if (nagrywa() || startuje_) {
        gotowe(false);
        return;
    }
    startuje_ = true;
    // Each recording gets a new source from the factory.
    zrodlo_ = fabryka_();
    std::weak_ptr<bool> zyje = zyje_;
    // A refusal logs the reason, drops the source, clears the pending start, removes the file at
    // the path and answers false.
    auto odmowa = [this, sciezka, gotowe](const QString& powod) {
        Dziennik::ostrzezenie(QStringLiteral("nagrywanie nie ruszyło: ") + powod);
        zrodlo_.reset();
        startuje_ = false;
        // A plug-in that created the file before failing must not leave it behind.
        QFile::remove(sciezka);
        gotowe(false);
    };
    zrodlo_->maUprawnienie([this, zyje, sciezka, gotowe, odmowa](bool pozwolenie) {
        // An answer arriving after the recorder was destroyed is ignored.
        if (zyje.expired())
            return;
        if (!pozwolenie)
            return odmowa(QStringLiteral("brak mikrofonu lub uprawnienia"));
        zrodlo_->start(sciezka, [this, zyje, gotowe, odmowa](bool ok, const QString& blad) {
            if (zyje.expired())
                return;
            if (!ok)
                return odmowa(blad);
            startuje_ = false;
            start_ = teraz();
            // Silence is measured from the start until the first loud level arrives.
            ostatniDzwiek_ = *start_;
            // Cleared so that auto-stop can fire for this recording.
            zatrzymuje_ = false;
            // Level polling and ticks begin only after the plug-in has confirmed the start.
            zrodlo_->sluchajPoziomu([this](double dbfs) { poziom(dbfs); });
            tiker_.start();
            gotowe(true);
        });
    });
}

void VoiceRecorder::poziom(double dbfs)
{
    if (!nagrywa())
        return;
    const qint64 t = teraz();
    // Any level above the silence threshold moves the last-sound time to now.
    if (dbfs > kProgCiszyDbfs)
        ostatniDzwiek_ = t;
    if (naTik)
        naTik(t - *start_, dbfs);
    // The flag makes naAutoStop fire only once per recording.
    if (!zatrzymuje_ && shouldAutoStop(t - *start_, t - ostatniDzwiek_)) {
        zatrzymuje_ = true;
        if (naAutoStop)
            naAutoStop();
    }
}

void VoiceRecorder::tik()
{
    if (nagrywa() && naTik)
        naTik(elapsed(), std::nullopt);
}

void VoiceRecorder::stop(std::function<void(std::optional<QString>)> gotowe)
{
    // With no recording, the answer is no file, given at once.
    if (!zrodlo_ || !nagrywa()) {
        gotowe(std::nullopt);
        return;
    }
    // Elapsed time reads 0 from here on, and the flag blocks any further auto-stop.
    start_.reset();
    zatrzymuje_ = true;
    tiker_.stop();
    zrodlo_->przestanSluchac();
    // The old input finishes its file; the next start gets a fresh one.
    std::shared_ptr<ZrodloNagrywania> stare(zrodlo_.release());
    stare->stop([stare, gotowe](std::optional<QString> sciezka) mutable {
        gotowe(sciezka);
        // Released on a later turn: this callback still runs inside the input's own code.
        QTimer::singleShot(0, [s = std::move(stare)] {});
    });
}
