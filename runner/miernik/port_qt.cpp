// The serial port through Qt SerialPort, used on every platform: its Windows side is the same
// Win32 comm API and SetupAPI walk the meter needs, and this way the code the tests drive over
// a pseudo-terminal is the code that ships.
#include "runner/miernik/port.h"

#include "runner/native_log.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSettings>

namespace runner::sonel {
namespace {

constexpr quint16 kVidCp2102 = 0x10C4;
constexpr quint16 kPidCp2102 = 0xEA60;
// Caps how many received bytes QSerialPort buffers internally.
constexpr qint64 kKolejkaBajtow = 4096;
// The limit for each single wait while the written byte drains.
constexpr int kZapisMaxMs = 500;

// The environment variable wins over the saved preference. Both are trimmed, so whitespace alone
// means no override.
QString nadpisaniePortu()
{
    const QString zeSrodowiska = qEnvironmentVariable(kZmiennaPortu).trimmed();
    if (!zeSrodowiska.isEmpty())
        return zeSrodowiska;
    QSettings ustawienia(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    return ustawienia.value(QString::fromLatin1(kPreferencjaPortu)).toString().trimmed();
}

std::string tekst(const QString& s) { return s.toStdString(); }

class PortQt final : public PortMiernika {
public:
    // nazwa_ appears only in error texts; the port itself is opened by sciezka.
    explicit PortQt(const WpisPortu& wpis) : nazwa_(QString::fromStdString(wpis.nazwa))
    {
        port_.setPortName(QString::fromStdString(wpis.sciezka));
    }
    ~PortQt() override { zamknij(); }

    bool otworz(std::string& blad)
    {
        if (!port_.open(QIODevice::ReadWrite)) {
            blad = tekst(QStringLiteral("Port %1: %2 (czy nie jest zajęty przez inny program?)")
                             .arg(nazwa_, komunikatSystemu()));
            return false;
        }
        // The && chain stops at the first setter that fails, so the error komunikatSystemu then
        // reports belongs to that setter.
        const bool ustawione = port_.setBaudRate(QSerialPort::Baud9600) && port_.setDataBits(QSerialPort::Data8)
                               && port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop)
                               && port_.setFlowControl(QSerialPort::NoFlowControl);
        if (!ustawione) {
            blad = tekst(QStringLiteral("Port %1: %2").arg(nazwa_, komunikatSystemu()));
            port_.close();
            return false;
        }
        port_.setReadBufferSize(kKolejkaBajtow);
        // Discards whatever the port held before the first query, so old bytes never reach the
        // frame buffer.
        port_.clear(QSerialPort::AllDirections);
        // A pseudo-terminal has no modem lines; the meter's bridge has them.
        if (!port_.setDataTerminalReady(true) || !port_.setRequestToSend(true)) {
            nativeLog("port: DTR/RTS niedostępne na tym porcie");
            // Clears the error left by the modem-line calls; otherwise wyslane and tekstAwarii
            // would read it later as a link failure.
            port_.clearError();
        }
        return true;
    }

    bool zapisz(std::uint8_t bajt, std::string& blad) override
    {
        const char c = static_cast<char>(bajt);
        // write only buffers the byte; wyslane drains it, so a failed transmission is reported by
        // this same call.
        if (!port_.isOpen() || port_.write(&c, 1) != 1 || !wyslane()) {
            blad = tekstAwarii();
            return false;
        }
        return true;
    }

    long czytaj(std::uint8_t* dokad, std::size_t ile, int czekajMs, std::string& blad) override
    {
        if (!port_.isOpen()) {
            blad = tekstAwarii();
            return -1;
        }
        // Bytes already buffered are read without waiting. A timeout, or a wait that ends with no
        // error, counts as an empty read. The error is cleared so that it does not linger for
        // later checks.
        if (port_.bytesAvailable() == 0 && !port_.waitForReadyRead(czekajMs)) {
            if (port_.error() == QSerialPort::TimeoutError || port_.error() == QSerialPort::NoError) {
                port_.clearError();
                return 0;
            }
            blad = tekstAwarii();
            return -1;
        }
        // May return fewer bytes than ile; the frame buffer puts the pieces together.
        const qint64 n = port_.read(reinterpret_cast<char*>(dokad), static_cast<qint64>(ile));
        if (n < 0) {
            blad = tekstAwarii();
            return -1;
        }
        return static_cast<long>(n);
    }

    void zamknij() override
    {
        if (!port_.isOpen())
            return;
        // Purging before close drops unsent and unread bytes. A second call returns at once
        // because the port is no longer open.
        port_.clear(QSerialPort::AllDirections);
        port_.close();
    }

private:
    bool wyslane()
    {
        // Each wait is limited to 500 ms, but the loop continues while bytes remain, so the whole
        // drain can take longer as long as it keeps progressing.
        while (port_.bytesToWrite() > 0) {
            if (!port_.waitForBytesWritten(kZapisMaxMs))
                return false;
        }
        return port_.error() == QSerialPort::NoError;
    }

    QString komunikatSystemu() const
    {
        const QString s = port_.errorString().trimmed();
        // Falls back to the numeric error code when the system gives no text.
        return s.isEmpty() ? QStringLiteral("błąd %1").arg(static_cast<int>(port_.error())) : s;
    }

    std::string tekstAwarii() const
    {
        // A closed port, or one with no recorded error, is reported as a disconnected meter.
        if (!port_.isOpen() || port_.error() == QSerialPort::NoError)
            return "Miernik odłączony";
        return tekst(komunikatSystemu());
    }

    QSerialPort port_;
    QString nazwa_;
};

} // namespace

std::vector<WpisPortu> znajdzPorty()
{
    std::vector<WpisPortu> wynik;
    const QString nadpisanie = nadpisaniePortu();
    nativeLog("porty: pobieram listę portów szeregowych");
    const QList<QSerialPortInfo> porty = QSerialPortInfo::availablePorts();
    // An override replaces the CP2102 search entirely. It is accepted when it is an existing file
    // path or matches a listed port's name or location, and the text as given serves as both path
    // and name.
    if (!nadpisanie.isEmpty()) {
        nativeLog(tekst(QStringLiteral("porty: nadpisanie %1=%2").arg(QLatin1String(kZmiennaPortu), nadpisanie)));
        bool jest = QFileInfo::exists(nadpisanie);
        for (const QSerialPortInfo& p : porty)
            jest = jest || p.portName() == nadpisanie || p.systemLocation() == nadpisanie;
        if (jest)
            wynik.push_back({tekst(nadpisanie), tekst(nadpisanie)});
        else
            nativeLog("porty: nadpisany port nie istnieje");
    } else {
        nativeLog("porty: lista portów szeregowych — szukam CP2102");
        for (const QSerialPortInfo& p : porty) {
            // Both identifiers must be present and match, and ports with an empty name are
            // skipped.
            if (p.hasVendorIdentifier() && p.hasProductIdentifier() && p.vendorIdentifier() == kVidCp2102
                && p.productIdentifier() == kPidCp2102 && !p.portName().isEmpty())
                wynik.push_back({tekst(p.systemLocation()), tekst(p.portName())});
        }
    }
    nativeLog("porty: znalezione=" + std::to_string(wynik.size()));
    return wynik;
}

std::unique_ptr<PortMiernika> PortMiernika::otworz(const WpisPortu& wpis, std::string& blad)
{
    auto port = std::make_unique<PortQt>(wpis);
    // On failure blad is already set and the PortQt object is destroyed here.
    if (!port->otworz(blad))
        return nullptr;
    return port;
}

} // namespace runner::sonel
