#pragma once
// A WAV file being recorded: the audio source writes raw samples into it; the header's sizes
// are filled in on close. Tracks the level of the latest chunk for the recorder's amplitude.

#include <QAudioFormat>
#include <QFile>
#include <QIODevice>

namespace runner {

// Peak level of interleaved samples in dB relative to full scale; -160 for silence.
double poziomDbfs(const char* data, qint64 size, const QAudioFormat& format);

class ZapisWav : public QIODevice {
    Q_OBJECT
public:
    static constexpr double kCisza = -160.0;

    // Creates the file and writes the header; false with the file's error when it cannot.
    bool otworz(const QString& sciezka, const QAudioFormat& format, QString* blad);
    // Patches the header's sizes and closes the file.
    void close() override;

    double biezacyPoziom() const { return biezacy_; }
    double najwyzszyPoziom() const { return najwyzszy_; }
    qint64 bajtyDanych() const { return dane_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    QFile plik_;
    QAudioFormat format_;
    qint64 dane_ = 0;
    double biezacy_ = kCisza;
    double najwyzszy_ = kCisza;
};

// Sits between an audio input that cannot deliver the recording format and the WAV file: any of
// Qt's sample formats, rates and channel counts become mono 16-bit at 44.1 kHz (channels averaged,
// rate changed by linear interpolation), so every voice note has the same format.
class PrzelicznikDzwieku : public QIODevice {
    Q_OBJECT
public:
    // 44.1 kHz, one channel, 16-bit integers.
    static QAudioFormat formatNagrania();

    PrzelicznikDzwieku(const QAudioFormat& wejscie, QIODevice* cel);
    bool otworz() { return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    QAudioFormat wejscie_;
    QIODevice* cel_;
    QByteArray reszta_;         // bytes of an incomplete frame from the previous write
    double pozycja_ = 0;        // next output position, in input frames after `poprzednia_`
    double poprzednia_ = 0;     // last input frame of the previous write
    bool maPoprzednia_ = false;
};

} // namespace runner
