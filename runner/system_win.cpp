// Windows: console of the parent process and the COM apartment of the UI thread.
#include "runner/system.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace runner {

void attachConsole()
{
    if (::AttachConsole(ATTACH_PARENT_PROCESS) || !::IsDebuggerPresent())
        return;
    if (!::AllocConsole())
        return;
    if (!std::freopen("CONOUT$", "w", stdout))
        ::_dup2(::_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        ::_dup2(::_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

ComApartment::ComApartment()
{
    initialised_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment()
{
    if (initialised_)
        ::CoUninitialize();
}

} // namespace runner
