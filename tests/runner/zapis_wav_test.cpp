/*
 * Checks the WAV writer, the level measurement and the converter that feeds recordings. ZapisWav
 * is opened on a path with a format, takes PCM bytes through write and is then closed; its files
 * are read back both by Python's wave module and by a fixed-offset header reader. poziomDbfs turns
 * a block of samples into a peak level in dBFS for several sample formats. PrzelicznikDzwieku
 * writes into an already opened writer, turning any input rate, channel count and sample format
 * into mono 16-bit 44100 Hz.
 */
#include "runner/wtyczki/zapis_wav.h"

#include "child_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Only the sample type, rate and channel count are set; every other field keeps its default.
QAudioFormat format(QAudioFormat::SampleFormat sample, int rate, int channels)
{
    QAudioFormat f;
    f.setSampleFormat(sample);
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    return f;
}

// Two little-endian bytes per sample.
QByteArray int16Samples(const std::vector<qint16>& v)
{
    QByteArray b(static_cast<qsizetype>(v.size() * 2), '\0');
    for (std::size_t i = 0; i < v.size(); ++i)
        qToLittleEndian(v[i], b.data() + 2 * i);
    return b;
}

TEST(ZapisWav, FileReadsBackWithAnIndependentWavReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notatka.wav"));
    std::vector<qint16> samples;
    // 2000 samples across two channels make 1000 frames, the count the reader must report.
    for (int i = 0; i < 2 * 1000; ++i)
        samples.push_back(static_cast<qint16>((i * 37) % 20000 - 10000));
    const QByteArray bytes = int16Samples(samples);

    runner::ZapisWav zapis;
    QString blad;
    ASSERT_TRUE(zapis.otworz(path, format(QAudioFormat::Int16, 22050, 2), &blad)) << qPrintable(blad);
    // Written in uneven pieces, as an audio source delivers them.
    ASSERT_EQ(zapis.write(bytes.left(1000)), 1000);
    ASSERT_EQ(zapis.write(bytes.mid(1000)), bytes.size() - 1000);
    zapis.close();

    const std::string script =
        "import sys, wave, hashlib\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), "
        "hashlib.sha256(w.readframes(w.getnframes())).hexdigest())\n";
    // Python's wave module serves as the independent parser; it must be installed at this path.
    const auto r = runner_test::runChild("/usr/bin/python3", {"-c", script, path.toStdString()}, {}, "");
    ASSERT_TRUE(r.exitedWith(0)) << r.output;
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    // Matching digests mean the samples were stored unchanged. The header must give 2 channels,
    // 2-byte samples, 22050 Hz and 1000 frames.
    EXPECT_EQ(r.output, "2 2 22050 1000 " + digest.toStdString() + "\n");
}

TEST(ZapisWav, UnwritableFileIsReportedAtOpen)
{
    runner::ZapisWav zapis;
    QString blad;
    // A missing folder makes otworz fail, fill blad and leave the device closed.
    EXPECT_FALSE(zapis.otworz(QStringLiteral("/nonexistent-folder/x.wav"), format(QAudioFormat::Int16, 8000, 1), &blad));
    EXPECT_FALSE(blad.isEmpty());
    EXPECT_FALSE(zapis.isOpen());
}

TEST(ZapisWav, LevelOfSamplesInDecibelsOfFullScale)
{
    struct Case {
        const char* name;
        QAudioFormat::SampleFormat sample;
        QByteArray data;
        double expected;
    };
    auto floats = [](std::vector<float> v) {
        QByteArray b(static_cast<qsizetype>(v.size() * 4), '\0');
        for (std::size_t i = 0; i < v.size(); ++i)
            qToLittleEndian(v[i], b.data() + 4 * i);
        return b;
    };
    auto int32s = [](std::vector<qint32> v) {
        QByteArray b(static_cast<qsizetype>(v.size() * 4), '\0');
        for (std::size_t i = 0; i < v.size(); ++i)
            qToLittleEndian(v[i], b.data() + 4 * i);
        return b;
    };
    // The level is 20·log10 of the largest magnitude over full scale. 16384 of 32768 is 0.5,
    // giving -6.02 whatever the smaller samples are, and 536870912 is a quarter of 2^31, giving
    // -12.04. -160 is the floor for silence or for a lone byte that forms no whole sample.
    // Unsigned 8-bit is centred on 128, so 128 is silence and 0 is full scale.
    const Case cases[] = {
        {"int16 silence", QAudioFormat::Int16, int16Samples({0, 0, 0}), -160.0},
        {"int16 full scale negative", QAudioFormat::Int16, int16Samples({0, -32768, 100}), 0.0},
        {"int16 half", QAudioFormat::Int16, int16Samples({16384, -100}), -6.0206},
        {"int16 tenth", QAudioFormat::Int16, int16Samples({-3277}), -20.0},
        {"uint8 midpoint is silence", QAudioFormat::UInt8, QByteArray(4, char(128)), -160.0},
        {"uint8 lowest", QAudioFormat::UInt8, QByteArray(1, char(0)), 0.0},
        {"float half", QAudioFormat::Float, floats({0.1f, -0.5f}), -6.0206},
        {"int32 quarter", QAudioFormat::Int32, int32s({536870912}), -12.0412},
        {"incomplete sample", QAudioFormat::Int16, QByteArray(1, char(0x7F)), -160.0},
    };
    for (const Case& c : cases) {
        const double level = runner::poziomDbfs(c.data.constData(), c.data.size(), format(c.sample, 8000, 1));
        EXPECT_NEAR(level, c.expected, 0.01) << c.name;
    }
}

// The samples of a 16-bit mono WAV file as our writer lays it out (44-byte header).
std::vector<qint16> probkiWav(const QString& path, quint32* rate, quint16* channels, quint16* bits)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Offsets 22, 24 and 34 are the channel count, sample rate and bits per sample of the
    // canonical WAV header.
    const QByteArray b = f.readAll();
    // On a short or unreadable file the outputs keep the caller's zeros, so the checks that follow
    // fail.
    if (b.size() < 44)
        return {};
    *channels = qFromLittleEndian<quint16>(b.constData() + 22);
    *rate = qFromLittleEndian<quint32>(b.constData() + 24);
    *bits = qFromLittleEndian<quint16>(b.constData() + 34);
    std::vector<qint16> v;
    // Samples begin right after the header, and an odd trailing byte is ignored.
    for (qsizetype i = 44; i + 2 <= b.size(); i += 2)
        v.push_back(qFromLittleEndian<qint16>(b.constData() + i));
    return v;
}

// Counts sign changes between neighbouring samples, treating zero as non-negative.
int przejsciaPrzezZero(const std::vector<qint16>& v)
{
    int n = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
        if ((v[i - 1] < 0) != (v[i] < 0))
            ++n;
    return n;
}

TEST(PrzelicznikDzwieku, AnyInputBecomesMonoSixteenBitAt44100)
{
    struct Przypadek {
        const char* opis;
        QAudioFormat::SampleFormat sample;
        int rate, channels;
    };
    const Przypadek przypadki[] = {
        {"48 kHz stereo float", QAudioFormat::Float, 48000, 2},
        {"22.05 kHz mono int16", QAudioFormat::Int16, 22050, 1},
        {"44.1 kHz stereo int32", QAudioFormat::Int32, 44100, 2},
        {"8 kHz mono uint8", QAudioFormat::UInt8, 8000, 1},
    };
    for (const auto& p : przypadki) {
        const QAudioFormat we = format(p.sample, p.rate, p.channels);
        // Half a second of a 500 Hz tone at half scale in every channel.
        QByteArray dane;
        // rate / 2 frames is half a second at the input rate.
        const int ramek = p.rate / 2;
        for (int i = 0; i < ramek; ++i) {
            const double v = 0.5 * std::sin(2 * std::numbers::pi * 500.0 * i / p.rate);
            for (int k = 0; k < p.channels; ++k) {
                char b[4];
                switch (p.sample) {
                case QAudioFormat::Float: qToLittleEndian(static_cast<float>(v), b); dane.append(b, 4); break;
                case QAudioFormat::Int16: qToLittleEndian(static_cast<qint16>(std::lround(v * 32767)), b); dane.append(b, 2); break;
                case QAudioFormat::Int32: qToLittleEndian(static_cast<qint32>(std::lround(v * 2147483647.0)), b); dane.append(b, 4); break;
                // Unsigned 8-bit: scaled by 127 and offset by 128.
                default: dane.append(static_cast<char>(static_cast<int>(std::lround(v * 127)) + 128)); break;
                }
            }
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.wav"));
        runner::ZapisWav zapis;
        QString blad;
        ASSERT_TRUE(zapis.otworz(path, runner::PrzelicznikDzwieku::formatNagrania(), &blad));
        // The converter passes its output into the writer opened above in the recording format.
        runner::PrzelicznikDzwieku przelicznik(we, &zapis);
        ASSERT_TRUE(przelicznik.otworz());
        // Uneven pieces that split frames, as an input delivers them.
        for (qsizetype od = 0; od < dane.size(); od += 1001)
            ASSERT_EQ(przelicznik.write(dane.mid(od, 1001)), std::min<qsizetype>(1001, dane.size() - od)) << p.opis;
        // Closed while the writer it feeds is still open.
        przelicznik.close();
        zapis.close();
        quint32 rate = 0;
        quint16 kanaly = 0, bity = 0;
        const auto probki = probkiWav(path, &rate, &kanaly, &bity);
        EXPECT_EQ(rate, 44100u) << p.opis;
        EXPECT_EQ(kanaly, 1) << p.opis;
        EXPECT_EQ(bity, 16) << p.opis;
        // The last input interval is written once the next sample arrives.
        EXPECT_NEAR(double(probki.size()), 22050.0, 44100.0 / p.rate + 2) << p.opis;
        const auto [mn, mx] = std::minmax_element(probki.begin(), probki.end());
        // Half scale in 16 bits is about 16384, within a tolerance of 700.
        EXPECT_NEAR(*mx, 16384, 700) << p.opis;
        EXPECT_NEAR(*mn, -16384, 700) << p.opis;
        // 500 Hz for half a second: about 500 sign changes, whatever the input rate was.
        EXPECT_NEAR(przejsciaPrzezZero(probki), 500, 6) << p.opis;
        // The writer's own peak tracking should see the half-scale tone at about -6.02 dB.
        EXPECT_NEAR(zapis.najwyzszyPoziom(), -6.02, 0.5) << p.opis;
    }
}

} // namespace
