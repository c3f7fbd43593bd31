// Messages of the channels between the runner and the application: any bytes decode to a value
// or a codec error, and a decoded value encodes and decodes to the same bytes.
#include "engine/codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar)
{
    const QByteArray bajty(reinterpret_cast<const char*>(dane), static_cast<qsizetype>(rozmiar));
    try {
        const engine::Value v = engine::StandardCodec::decode(bajty);
        const QByteArray raz = engine::StandardCodec::encode(v);
        if (engine::StandardCodec::encode(engine::StandardCodec::decode(raz)) != raz)
            __builtin_trap();
    } catch (const engine::CodecError&) {
    }
    try {
        (void)engine::MethodCodec::decodeMethodCall(bajty);
    } catch (const engine::CodecError&) {
    }
    try {
        (void)engine::MethodCodec::decodeEnvelope(bajty);
    } catch (const engine::CodecError&) {
    }
    return 0;
}
