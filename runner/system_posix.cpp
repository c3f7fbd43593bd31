// POSIX: a program inherits its parent's terminal and has no COM; both steps have nothing to do.
#include "runner/system.h"

namespace runner {

void attachConsole() {}

ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

} // namespace runner
