// "zrodlo.json" of a local copy of a cloud plan.
#include "app/plan/kopia_chmury.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto z = zrodloZBajtow(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (z) {
        // Round trip: the parsed source is serialised and parsed again; rel, size and mtime must
        // come back equal, otherwise the fuzzer traps.
        const auto znowu = zrodloZBajtow(zrodloDoBajtow(*z));
        if (!znowu || znowu->rel != z->rel || znowu->size != z->size || znowu->mtime != z->mtime)
            __builtin_trap();
    }
    return 0;
}
