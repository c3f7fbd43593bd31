#pragma once
// POSIX side of the crash handler, reachable by tests that drive it as the system would.

#include <csignal>
#include <cstdint>

namespace runner::crash {

// The signal handler itself (SA_SIGINFO form).
void onFatalSignal(int signal, siginfo_t* info, void* context);

namespace testing {
// Replaces the step after the report that hands the fault back to the previous action;
// nullptr restores it.
void setPassOn(void (*passOn)(int signal, siginfo_t* info));
// Replaces the protected read of the stack; nullptr restores it.
void setWordReader(bool (*reader)(std::uintptr_t address, std::uintptr_t* word));
// The protected read the handler uses by default.
bool protectedRead(std::uintptr_t address, std::uintptr_t* word);
} // namespace testing

} // namespace runner::crash
