/*
 * Records audio into a WAV file and converts foreign input streams to the one recording format.
 * ZapisWav writes a 44-byte header with zero sizes when opened. Each written chunk then goes
 * straight to the file, which counts data bytes and measures the chunk's peak level with
 * poziomDbfs. On close it seeks back and rewrites the header with the real size.
 * PrzelicznikDzwieku is a write-only device placed in front of another device: it averages
 * channels, resamples to 44.1 kHz by linear interpolation and writes 16-bit little-endian samples.
 * Between writes it carries any incomplete frame and the last frame over.
 */
#include "runner/wtyczki/zapis_wav.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace runner {
namespace {

// Header size: 12 bytes of RIFF/WAVE, 24 of the fmt chunk and 8 of the data chunk header.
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
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the data.
    putLe32(p + 4, 36 + dataBytes);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    // A fmt chunk length of 16 is the plain layout without an extension block.
    putLe32(p + 16, 16);
    putLe16(p + 20, format.sampleFormat() == QAudioFormat::Float ? 3 : 1);   // IEEE float : PCM
    putLe16(p + 22, channels);
    putLe32(p + 24, rate);
    // Byte rate. Example: 44100 Hz × 1 channel × 2 bytes = 88200.
    putLe32(p + 28, rate * channels * bytesPerSample);
    // Block align is the bytes of one frame, e.g. 2 for mono 16-bit.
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
    // Fewer bytes than one sample, or a format with no sample width, counts as silence.
    if (width <= 0 || size < width)
        return ZapisWav::kCisza;
    double peak = 0.0;
    for (qint64 i = 0; i + width <= size; i += width) {
        const char* s = data + i;
        double v = 0.0;
        switch (format.sampleFormat()) {
        // Each format is scaled to about -1..1. UInt8 is centred on 128; the signed formats are
        // divided by their full-scale magnitude.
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
    // Example: a peak of 0.5 gives 20·log10(0.5) ≈ -6.02 dB. Tiny peaks are clamped so the level
    // never goes below kCisza.
    return std::max(ZapisWav::kCisza, 20.0 * std::log10(peak));
}

bool ZapisWav::otworz(const QString& sciezka, const QAudioFormat& format, QString* blad)
{
    // Counters and levels are reset so a reused object starts from zero.
    format_ = format;
    dane_ = 0;
    biezacy_ = najwyzszy_ = kCisza;
    plik_.setFileName(sciezka);
    // The zero-size header reserves the 44 bytes that close overwrites. A short header write
    // counts as a failure too, and the file is closed again.
    if (!plik_.open(QIODevice::WriteOnly | QIODevice::Truncate) || plik_.write(header(format, 0)) != kHeader) {
        if (blad)
            *blad = plik_.errorString();
        plik_.close();
        return false;
    }
    // The device itself is opened only once the file and header are in place. QIODevice refuses
    // writes to a device that is not open.
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 ZapisWav::writeData(const char* data, qint64 size)
{
    // Counters and levels are updated only for bytes the file accepted. A failed write leaves them
    // as they were.
    const qint64 written = plik_.write(data, size);
    if (written > 0) {
        dane_ += written;
        // The current level reflects this chunk alone, not a running value. najwyzszy_ keeps the
        // maximum over the recording.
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
        // Seeks back to offset 0 to overwrite the placeholder header in place.
        plik_.seek(0);
        plik_.write(header(format_, bytes));
        plik_.close();
    }
    // The base device is closed even when the file never opened, so a failed otworz still leaves
    // this device closed.
    QIODevice::close();
}

QAudioFormat PrzelicznikDzwieku::formatNagrania()
{
    QAudioFormat f;
    f.setSampleRate(44100);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

PrzelicznikDzwieku::PrzelicznikDzwieku(const QAudioFormat& wejscie, QIODevice* cel) : wejscie_(wejscie), cel_(cel) {}

qint64 PrzelicznikDzwieku::writeData(const char* data, qint64 size)
{
    const int szerokosc = wejscie_.bytesPerSample();
    // A channel count of 0 is treated as 1, so the frame size and the average never divide by
    // zero.
    const int kanaly = std::max(1, wejscie_.channelCount());
    const int ramka = szerokosc * kanaly;
    // An unusable input format fails before anything is buffered.
    if (szerokosc <= 0 || wejscie_.sampleRate() <= 0)
        return -1;
    // New bytes go behind the incomplete frame kept from the previous write.
    reszta_.append(data, static_cast<qsizetype>(size));
    // Example: stereo Int16 has 4-byte frames. 2 leftover bytes plus a 1022-byte write make 1024
    // bytes, which is 256 frames with nothing left over.
    const qsizetype ramek = reszta_.size() / ramka;
    std::vector<double> mono;
    mono.reserve(static_cast<std::size_t>(ramek) + 1);
    // The previous write's last frame goes first, as index 0, so interpolation bridges the
    // boundary between writes.
    if (maPoprzednia_)
        mono.push_back(poprzednia_);
    for (qsizetype r = 0; r < ramek; ++r) {
        double suma = 0;
        for (int k = 0; k < kanaly; ++k) {
            const char* s = reszta_.constData() + r * ramka + k * szerokosc;
            switch (wejscie_.sampleFormat()) {
            case QAudioFormat::UInt8: suma += (static_cast<unsigned char>(*s) - 128) / 128.0; break;
            case QAudioFormat::Int16: suma += qFromLittleEndian<qint16>(s) / 32768.0; break;
            case QAudioFormat::Int32: suma += qFromLittleEndian<qint32>(s) / 2147483648.0; break;
            case QAudioFormat::Float: suma += static_cast<double>(qFromLittleEndian<float>(s)); break;
            default: return -1;
            }
        }
        mono.push_back(suma / kanaly);
    }
    reszta_.remove(0, ramek * ramka);
    // With fewer than two frames there is nothing to interpolate between. A single frame is kept
    // as the next starting point, and all bytes are still reported as taken.
    if (mono.size() < 2) {
        if (!mono.empty()) {
            poprzednia_ = mono.back();
            maPoprzednia_ = true;
        }
        return size;
    }
    // krok is the number of input frames per output sample. A 48000 Hz input gives about 1.088; a
    // 22050 Hz input gives 0.5, so each input frame feeds two outputs.
    const double krok = static_cast<double>(wejscie_.sampleRate()) / 44100.0;
    QByteArray wyjscie;
    wyjscie.reserve(static_cast<qsizetype>(static_cast<double>(mono.size()) / krok + 2) * 2);
    const double ostatni = static_cast<double>(mono.size() - 1);
    // Positions stop before the last frame because each output reads frames i and i+1.
    for (; pozycja_ < ostatni; pozycja_ += krok) {
        const auto i = static_cast<std::size_t>(pozycja_);
        const double czesc = pozycja_ - static_cast<double>(i);
        const double v = mono[i] + (mono[i + 1] - mono[i]) * czesc;
        // The value is clamped to the largest one that fits qint16, so +1.0 becomes 32767 instead
        // of overflowing to 32768.
        const auto probka = static_cast<qint16>(std::lround(std::clamp(v, -1.0, 32767.0 / 32768.0) * 32768.0));
        char b[2];
        qToLittleEndian(probka, b);
        wyjscie.append(b, 2);
    }
    // pozycja_ is rebased onto the last frame, which becomes index 0 of the next call. Example:
    // with ostatni 10, a loop that ended at 10.4 leaves 0.4.
    pozycja_ -= ostatni;
    poprzednia_ = mono.back();
    maPoprzednia_ = true;
    // A short write to the target fails the whole chunk.
    if (!wyjscie.isEmpty() && cel_->write(wyjscie) != wyjscie.size())
        return -1;
    // Returns the caller's full byte count, even though some bytes may wait in reszta_ for the
    // rest of their frame.
    return size;
}

} // namespace runner
