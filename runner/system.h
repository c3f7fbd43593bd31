#pragma once
// Process-wide steps the operating system asks of the program at start.

namespace runner {

// Standard output and error reach the console the program was started from (a program of the
// windowed kind has none of its own); under a debugger without one, a new console.
void attachConsole();

// The UI thread's COM apartment (single-threaded) for the object's lifetime.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    [[maybe_unused]] bool initialised_ = false;   // used where COM exists
};

} // namespace runner
