#include "runner/wtyczki/zapis_wav.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace runner {
namespace {

constexpr qint64 kHeader = 44;

void putLe16(char* p, quint16 v) { qToLittleEndian(v, p); }
void putLe32(char* p, quint32 v) { qToLittleEndian(v, p); }

QByteArray header(const QAudioFormat& format, quint32 dataBytes)
{
    QByteArray h(kHeader, '\0');
    char* p = h.data();
    const auto channels = static_cast<quint16>(format.channelCount());
    const auto bytesPerSample = static_cast<quint16>(format.bytesPerSample());
    const auto rate = static_cast<quint32>(format.sampleRate());
    std::memcpy(p, "RIFF", 4);
    putLe32(p + 4, 36 + dataBytes);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    putLe32(p + 16, 16);
    putLe16(p + 20, format.sampleFormat() == QAudioFormat::Float ? 3 : 1);   // IEEE float : PCM
    putLe16(p + 22, channels);
    putLe32(p + 24, rate);
    putLe32(p + 28, rate * channels * bytesPerSample);
    putLe16(p + 32, static_cast<quint16>(channels * bytesPerSample));
    putLe16(p + 34, static_cast<quint16>(bytesPerSample * 8));
    std::memcpy(p + 36, "data", 4);
    putLe32(p + 40, dataBytes);
    return h;
}

} // namespace

double poziomDbfs(const char* data, qint64 size, const QAudioFormat& format)
{
    const int width = format.bytesPerSample();
    if (width <= 0 || size < width)
        return ZapisWav::kCisza;
    double peak = 0.0;
    for (qint64 i = 0; i + width <= size; i += width) {
        const char* s = data + i;
        double v = 0.0;
        switch (format.sampleFormat()) {
        case QAudioFormat::UInt8: v = (static_cast<unsigned char>(*s) - 128) / 128.0; break;
        case QAudioFormat::Int16: v = qFromLittleEndian<qint16>(s) / 32768.0; break;
        case QAudioFormat::Int32: v = qFromLittleEndian<qint32>(s) / 2147483648.0; break;
        case QAudioFormat::Float: v = static_cast<double>(qFromLittleEndian<float>(s)); break;
        default: return ZapisWav::kCisza;
        }
        peak = std::max(peak, std::fabs(v));
    }
    if (peak <= 0.0)
        return ZapisWav::kCisza;
    return std::max(ZapisWav::kCisza, 20.0 * std::log10(peak));
}

bool ZapisWav::otworz(const QString& sciezka, const QAudioFormat& format, QString* blad)
{
    format_ = format;
    dane_ = 0;
    biezacy_ = najwyzszy_ = kCisza;
    plik_.setFileName(sciezka);
    if (!plik_.open(QIODevice::WriteOnly | QIODevice::Truncate) || plik_.write(header(format, 0)) != kHeader) {
        if (blad)
            *blad = plik_.errorString();
        plik_.close();
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 ZapisWav::writeData(const char* data, qint64 size)
{
    const qint64 written = plik_.write(data, size);
    if (written > 0) {
        dane_ += written;
        biezacy_ = poziomDbfs(data, written, format_);
        najwyzszy_ = std::max(najwyzszy_, biezacy_);
    }
    return written;
}

void ZapisWav::close()
{
    if (plik_.isOpen()) {
        // The RIFF sizes are 32-bit; a longer recording keeps the largest size it can state.
        const auto bytes = static_cast<quint32>(std::min<qint64>(dane_, 0xFFFFFFFFLL - 36));
        plik_.seek(0);
        plik_.write(header(format_, bytes));
        plik_.close();
    }
    QIODevice::close();
}

} // namespace runner
