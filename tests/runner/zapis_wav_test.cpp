#include "runner/wtyczki/zapis_wav.h"

#include "child_process.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

QAudioFormat format(QAudioFormat::SampleFormat sample, int rate, int channels)
{
    QAudioFormat f;
    f.setSampleFormat(sample);
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    return f;
}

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
    const auto r = runner_test::runChild("/usr/bin/python3", {"-c", script, path.toStdString()}, {}, "");
    ASSERT_TRUE(r.exitedWith(0)) << r.output;
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(r.output, "2 2 22050 1000 " + digest.toStdString() + "\n");
}

TEST(ZapisWav, UnwritableFileIsReportedAtOpen)
{
    runner::ZapisWav zapis;
    QString blad;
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

} // namespace
