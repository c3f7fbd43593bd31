// Audio recorder: one recording at a time from an audio input into a WAV file, with the level
// of the latest samples for the application's meter.
#include "runner/wtyczki/wtyczki.h"
#include "runner/wtyczki/zapis_wav.h"

#include "engine/channels.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace runner {
namespace {

// Returns the default when the key is missing or the value lies outside [od, doo]. For example,
// sampleRate 4000 yields 44100.
int liczba(const engine::Value& args, const char* klucz, int domyslna, int od, int doo)
{
    const engine::Value* v = args.find(QString::fromLatin1(klucz));
    const int64_t n = v ? v->toInt(domyslna) : domyslna;
    return n < od || n > doo ? domyslna : static_cast<int>(n);
}

// Owned by its QObject parent, the window, and stops any recording when destroyed with it.
class Nagrywarka : public QObject {
public:
    using QObject::QObject;
    ~Nagrywarka() override { zatrzymaj(); }

    // Recording is defined solely by a live audio source.
    bool nagrywa() const { return zrodlo_ != nullptr; }
    const ZapisWav* zapis() const { return zapis_.get(); }

    // Empty text on success, else the reason.
    QString start(const engine::Value& args)
    {
        if (nagrywa())
            return QStringLiteral("Nagrywanie już trwa");
        const engine::Value* s = args.find(QStringLiteral("path"));
        const QString sciezka = s ? s->toString() : QString();
        if (sciezka.isEmpty())
            return QStringLiteral("Brak ścieżki pliku nagrania");

        QAudioDevice urzadzenie = QMediaDevices::defaultAudioInput();
        // An id that matches no input keeps the default input; if several inputs match, the last
        // one wins.
        if (const engine::Value* id = args.find(QStringLiteral("device"))) {
            for (const QAudioDevice& d : QMediaDevices::audioInputs())
                if (QString::fromUtf8(d.id()) == id->toString())
                    urzadzenie = d;
        }
        if (urzadzenie.isNull())
            return QStringLiteral("Brak wejścia audio");

        QAudioFormat format;
        format.setSampleRate(liczba(args, "sampleRate", 44100, 8000, 192000));
        format.setChannelCount(liczba(args, "numChannels", 1, 1, 2));
        format.setSampleFormat(QAudioFormat::Int16);
        // An input that cannot give this format records in its own, converted on the way to
        // the file, so that the file always has the format asked for.
        const QAudioFormat plikowy = format;
        std::unique_ptr<PrzelicznikDzwieku> przelicznik;
        // An unsupported format is replaced by the device's own preferred format.
        if (!urzadzenie.isFormatSupported(format))
            format = urzadzenie.preferredFormat();

        auto zapis = std::make_unique<ZapisWav>();
        QString blad;
        // Conversion happens only when the device format differs and the requested format is the
        // converter's recording format. Otherwise the file is written in the device's format.
        const bool przeliczaj = format != plikowy && plikowy == PrzelicznikDzwieku::formatNagrania();
        if (!zapis->otworz(sciezka, przeliczaj ? plikowy : format, &blad))
            return QStringLiteral("Nie można zapisać nagrania %1: %2").arg(sciezka, blad);
        if (przeliczaj) {
            przelicznik = std::make_unique<PrzelicznikDzwieku>(format, zapis.get());
            przelicznik->otworz();
        }
        auto* zrodlo = new QAudioSource(urzadzenie, format, this);
        // Samples flow from the source either through the converter into the WAV writer or
        // straight into it.
        zrodlo->start(przelicznik ? static_cast<QIODevice*>(przelicznik.get()) : zapis.get());
        // Errors are checked right after start; the source is deleted before the file is closed
        // and removed.
        if (const QAudio::Error bladUrzadzenia = zrodlo->error(); bladUrzadzenia != QAudio::NoError) {
            delete zrodlo;
            zapis->close();
            // A start that failed leaves no file behind.
            QFile::remove(sciezka);
            return QStringLiteral("Nie udało się uruchomić nagrywania (błąd urządzenia %1)").arg(int(bladUrzadzenia));
        }
        // The members change only after a successful start, so a failed start leaves the object
        // idle and keeps the previous writer.
        sciezka_ = sciezka;
        zapis_ = std::move(zapis);
        przelicznik_ = std::move(przelicznik);
        zrodlo_ = zrodlo;
        return {};
    }

    // The finished file's path, or empty text when nothing was recording.
    QString zatrzymaj()
    {
        if (!zrodlo_)
            return {};
        // The source is stopped and deleted first, so no samples reach the converter or file after
        // they are closed.
        zrodlo_->stop();
        delete zrodlo_;
        zrodlo_ = nullptr;
        if (przelicznik_)
            przelicznik_->close();
        przelicznik_.reset();
        // The writer is closed but kept, so getAmplitude can still read its highest level after
        // stop.
        zapis_->close();
        return sciezka_;
    }

private:
    QAudioSource* zrodlo_ = nullptr;
    std::unique_ptr<ZapisWav> zapis_;
    std::unique_ptr<PrzelicznikDzwieku> przelicznik_;
    QString sciezka_;
};

// Each id is the device id as UTF-8, the same form start compares against "device".
engine::Value urzadzenia()
{
    engine::ValueList lista;
    for (const QAudioDevice& d : QMediaDevices::audioInputs())
        lista.emplace_back(engine::ValueMap{{engine::Value("id"), engine::Value(QString::fromUtf8(d.id()))},
                                            {engine::Value("label"), engine::Value(d.description())}});
    return engine::Value(std::move(lista));
}

} // namespace

void ustawNagrywanie(engine::Endpoint platforma, QWidget* okno)
{
    // The guard goes null once the window destroys the recorder, and calls then get an error
    // instead of touching a deleted object.
    QPointer<Nagrywarka> nagrywarka(new Nagrywarka(okno));
    engine::MethodChannel kanal(platforma, engine::pluginChannel(engine::PluginKind::AudioRecorder));
    kanal.setMethodCallHandler([nagrywarka](const engine::MethodCall& call, std::shared_ptr<engine::MethodResult> wynik) {
        if (!nagrywarka)
            return wynik->error(QStringLiteral("record"), QStringLiteral("Okno zamknięte"));
        const QString& m = call.method;
        if (m == QLatin1String("hasPermission")) {
            // Reports only whether any audio input exists; no system permission is queried.
            wynik->success(engine::Value(!QMediaDevices::audioInputs().isEmpty()));
        } else if (m == QLatin1String("listInputDevices")) {
            wynik->success(urzadzenia());
        } else if (m == QLatin1String("start")) {
            const QString blad = nagrywarka->start(call.arguments);
            if (blad.isEmpty())
                wynik->success();
            else
                wynik->error(QStringLiteral("record"), blad);
        } else if (m == QLatin1String("stop")) {
            const QString sciezka = nagrywarka->zatrzymaj();
            // Stopping while idle answers with an empty value rather than a path.
            wynik->success(sciezka.isEmpty() ? engine::Value() : engine::Value(sciezka));
        } else if (m == QLatin1String("isRecording")) {
            wynik->success(engine::Value(nagrywarka->nagrywa()));
        } else if (m == QLatin1String("getAmplitude")) {
            const ZapisWav* z = nagrywarka->zapis();
            // The current level reads as silence unless recording; the maximum survives from the
            // last recording's writer.
            const double biezacy = z && nagrywarka->nagrywa() ? z->biezacyPoziom() : ZapisWav::kCisza;
            const double najwyzszy = z ? z->najwyzszyPoziom() : ZapisWav::kCisza;
            wynik->success(engine::Value(engine::ValueMap{{engine::Value("current"), engine::Value(biezacy)},
                                                          {engine::Value("max"), engine::Value(najwyzszy)}}));
        } else {
            // Any other method name is answered as not implemented.
            wynik->notImplemented();
        }
    });
}

} // namespace runner
