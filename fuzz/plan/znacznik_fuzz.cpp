// The cloud marker file beside a plan.
#include "app/plan/json_sync.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto suma = sumaZnacznika(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (suma && suma->trimmed().isEmpty())
        __builtin_trap();
    return 0;
}
