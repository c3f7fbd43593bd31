#pragma once
// The meter's serial port: finding the CP2102 bridge (USB 10C4:EA60) among the system's ports
// and talking to it at 9600 8N1. The port override (environment variable
// KELVARO_MIERNIK_PORT, else the preference "miernik_port") names a port that discovery then
// reports as the meter, for meters behind other bridges and for the simulator.

#include "runner/miernik/petla.h"

#include <memory>
#include <string>
#include <vector>

namespace runner::sonel {

struct WpisPortu {
    std::string sciezka;   // what the port is opened by (system location)
    std::string nazwa;     // what the user reads (COM4, ttyUSB0, or the override as given)
};

inline constexpr const char* kZmiennaPortu = "KELVARO_MIERNIK_PORT";
inline constexpr const char* kPreferencjaPortu = "miernik_port";

// The meter ports in the order the system lists them; logs its steps.
std::vector<WpisPortu> znajdzPorty();

class PortMiernika : public ZrodloBajtow {
public:
    // Opens and configures the port (9600 8N1, no flow control, DTR and RTS raised); none with
    // the user's text in `blad` when that failed.
    static std::unique_ptr<PortMiernika> otworz(const WpisPortu& wpis, std::string& blad);
    // Purges both directions and closes; the destructor does the same.
    virtual void zamknij() = 0;
};

} // namespace runner::sonel
