#pragma once
// What the main window asks of the operating system around its native handle. The handle is
// the window's native id (HWND on Windows; on other systems the window's QObject address).

#include <cstdint>

namespace runner {

// The wake-up of the task queue: WM_APP + 0x51 on Windows, the same number as a Qt event type
// elsewhere.
inline constexpr unsigned kWakeMessage = 0x8051;
inline constexpr int kWakeEventType = 1000 + 0x51;

// Before the window is first shown: non-client DPI scaling and the title bar's theme.
void prepareNativeWindow(std::uintptr_t window);
// Title bar dark or light after the user's application theme setting.
void applyTheme(std::uintptr_t window);
// A native message for the main window, before the toolkit's own handling; true when it was
// fully handled here (the wake-up: the task queue has been drained).
bool handleNativeMessage(void* message, std::intptr_t* result);
// Posts the wake-up to the window; false when the system refused it.
bool postWakeUp(std::uintptr_t window);

} // namespace runner
