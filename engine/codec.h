#pragma once
// The standard message codec and the method codec built on it.
//
// Wire format, little-endian throughout: one type byte, then the payload.
//   0 null · 1 true · 2 false · 3 int32 · 4 int64 · 6 float64 (aligned to 8 bytes from the
//   start of the message) · 7 UTF-8 string · 8 byte array · 12 list · 13 map.
// Sizes of strings, byte arrays, lists and maps: below 254 one byte; up to 0xFFFF the byte
// 254 and a uint16; above that the byte 255 and a uint32.

#include "engine/value.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace engine {

class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace StandardCodec {
QByteArray encode(const Value& v);
// Throws CodecError on a malformed or truncated message, or trailing bytes.
Value decode(const QByteArray& bytes);
} // namespace StandardCodec

struct MethodCall {
    QString method;
    Value arguments;
};

// The outcome of a method call as the caller sees it.
struct MethodResponse {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    Value value;        // Success
    QString code;       // Error
    QString message;    // Error (may be empty)
    Value details;      // Error

    bool ok() const { return kind == Kind::Success; }
    static MethodResponse success(Value v) { return {Kind::Success, std::move(v), {}, {}, {}}; }
    static MethodResponse error(QString c, QString m = {}, Value d = {})
    {
        return {Kind::Error, {}, std::move(c), std::move(m), std::move(d)};
    }
    static MethodResponse notImplemented() { return {}; }
};

namespace MethodCodec {
QByteArray encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(const QByteArray& bytes);
QByteArray encodeSuccessEnvelope(const Value& v);
QByteArray encodeErrorEnvelope(const QString& code, const QString& message, const Value& details);
// An absent reply means the other side had no handler: "not implemented".
MethodResponse decodeEnvelope(const std::optional<QByteArray>& reply);
} // namespace MethodCodec

} // namespace engine
