// Windows: non-client DPI scaling, the title bar's dark mode, DPI changes and the wake-up.
#include "runner/okno_natywne.h"

#include "runner/task_queue.h"

#include <windows.h>
#include <dwmapi.h>

namespace runner {
namespace {

HWND handleOf(std::uintptr_t window) { return reinterpret_cast<HWND>(window); }

constexpr DWORD kImmersiveDarkMode = 20;

} // namespace

void prepareNativeWindow(std::uintptr_t window)
{
    // Looked up at run time: older systems do not have it. Under per-monitor v2 awareness the
    // system scales the frame already and the call fails harmlessly.
    using EnableScaling = BOOL(WINAPI*)(HWND);
    if (HMODULE user32 = ::GetModuleHandleW(L"User32.dll")) {
        auto enable = reinterpret_cast<EnableScaling>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
        if (enable)
            enable(handleOf(window));
    }
    applyTheme(window);
}

void applyTheme(std::uintptr_t window)
{
    DWORD light = 1;
    DWORD size = sizeof light;
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                       L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    ::DwmSetWindowAttribute(handleOf(window), kImmersiveDarkMode, &dark, sizeof dark);
}

bool handleNativeMessage(void* message, std::intptr_t* result)
{
    const MSG* msg = static_cast<const MSG*>(message);
    if (!msg)
        return false;
    switch (msg->message) {
    case kWakeMessage:
        taskQueue().drain();
        if (result)
            *result = 0;
        return true;
    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(msg->lParam);
        ::SetWindowPos(msg->hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return false;   // the toolkit still takes the new scale
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTheme(reinterpret_cast<std::uintptr_t>(msg->hwnd));
        return false;
    default:
        return false;
    }
}

bool postWakeUp(std::uintptr_t window)
{
    return ::PostMessageW(handleOf(window), kWakeMessage, 0, 0) != 0;
}

} // namespace runner
