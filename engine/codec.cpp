/*
 * Turns Value trees into the byte format described in codec.h and back. Writer appends recursively
 * to one growing QByteArray. Reader walks a borrowed array with a cursor and throws CodecError on
 * truncation, unknown tags, nesting past kMaxDepth, or counts the remaining bytes cannot hold.
 * Double alignment is counted from the start of the whole buffer, so each MethodCodec message is
 * written and read as one buffer: the envelope's kind byte and a call's method name shift the
 * padding of every double after them.
 */
#include "engine/codec.h"

#include <cstring>
#include <limits>

namespace engine {
namespace {

// There is no tag 5 or 9 to 11; reading any such byte reaches the "unknown type byte" error.
enum Tag : uint8_t {
    TNull = 0, TTrue = 1, TFalse = 2, TInt32 = 3, TInt64 = 4, TDouble = 6,
    TString = 7, TBytes = 8, TList = 12, TMap = 13
};

// Nesting beyond this is refused rather than risking the stack on hostile input.
constexpr int kMaxDepth = 512;

class Writer {
public:
    QByteArray out;

    void byte(uint8_t b) { out.append(static_cast<char>(b)); }
    template <typename T> void raw(T v)
    {
        char buf[sizeof(T)];
        std::memcpy(buf, &v, sizeof(T)); // the wire is little-endian, as is every target we build
        out.append(buf, sizeof(T));
    }
    void size(size_t n)
    {
        // For example, 10 is written as one byte; 300 as 254 followed by 2C 01; 70000 as 255
        // followed by four bytes.
        if (n < 254) {
            byte(static_cast<uint8_t>(n));
        } else if (n <= 0xFFFF) {
            byte(254);
            raw(static_cast<uint16_t>(n));
        } else {
            byte(255);
            raw(static_cast<uint32_t>(n));
        }
    }
    void align(int a)
    {
        // Pads with zeros until the buffer length is a multiple of a. In a success envelope
        // holding a double, the kind byte is at 0 and the tag at 1, so six zero bytes follow and
        // the double sits at offset 8, making 16 bytes in all.
        while (out.size() % a != 0)
            byte(0);
    }
    void value(const Value& v)
    {
        switch (v.type()) {
        case Value::Type::Null: byte(TNull); break;
        case Value::Type::Bool: byte(v.as<bool>() ? TTrue : TFalse); break;
        case Value::Type::Int32: byte(TInt32); raw(v.as<int32_t>()); break;
        case Value::Type::Int64: byte(TInt64); raw(v.as<int64_t>()); break;
        // The tag comes before the padding, matching Reader, which reads the tag and then aligns.
        case Value::Type::Double: byte(TDouble); align(8); raw(v.as<double>()); break;
        case Value::Type::String: {
            const QByteArray u = v.as<QString>().toUtf8();
            byte(TString);
            // The length counts UTF-8 bytes, not characters.
            size(static_cast<size_t>(u.size()));
            out.append(u);
            break;
        }
        case Value::Type::Bytes: {
            const QByteArray& b = v.as<QByteArray>();
            byte(TBytes);
            size(static_cast<size_t>(b.size()));
            out.append(b);
            break;
        }
        case Value::Type::List:
            byte(TList);
            size(v.as<ValueList>().size());
            for (const auto& e : v.as<ValueList>())
                value(e);
            break;
        case Value::Type::Map:
            byte(TMap);
            size(v.as<ValueMap>().size());
            // Pairs are written in the map's own order, with keys encoded as full Values.
            for (const auto& [k, e] : v.as<ValueMap>()) {
                value(k);
                value(e);
            }
            break;
        }
    }
};

class Reader {
public:
    // data_ is a reference, so the Reader must not outlive the array it was given.
    explicit Reader(const QByteArray& b) : data_(b), pos_(0) {}

    bool atEnd() const { return pos_ == static_cast<size_t>(data_.size()); }
    size_t remaining() const { return static_cast<size_t>(data_.size()) - pos_; }

    uint8_t byte()
    {
        need(1);
        return static_cast<uint8_t>(data_[static_cast<qsizetype>(pos_++)]);
    }
    template <typename T> T raw()
    {
        need(sizeof(T));
        T v;
        std::memcpy(&v, data_.constData() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    size_t size()
    {
        const uint8_t b = byte();
        // This mirrors Writer::size: 254 is followed by a uint16 and 255 by a uint32.
        if (b < 254)
            return b;
        if (b == 254)
            return raw<uint16_t>();
        return raw<uint32_t>();
    }
    void align(size_t a)
    {
        // Counted from the start of data_, the same origin as Writer's out.size(). The padding is
        // length-checked like any other read.
        const size_t m = pos_ % a;
        if (m != 0) {
            need(a - m);
            pos_ += a - m;
        }
    }
    QByteArray bytes(size_t n)
    {
        need(n);
        QByteArray r = data_.mid(static_cast<qsizetype>(pos_), static_cast<qsizetype>(n));
        pos_ += n;
        return r;
    }
    Value value(int depth = 0)
    {
        // The top value is depth 0, so depths 0 to 512 are accepted and the first value at depth
        // 513 throws.
        if (depth > kMaxDepth)
            throw CodecError("message nested too deeply");
        const uint8_t tag = byte();
        switch (tag) {
        case TNull: return Value();
        case TTrue: return Value(true);
        case TFalse: return Value(false);
        case TInt32: return Value(raw<int32_t>());
        case TInt64: return Value(raw<int64_t>());
        case TDouble: align(8); return Value(raw<double>());
        case TString: {
            const size_t n = size();
            return Value(QString::fromUtf8(bytes(n)));
        }
        case TBytes: {
            const size_t n = size();
            return Value(bytes(n));
        }
        case TList: {
            const size_t n = size();
            // Every element takes at least one byte: a count past the rest is a lie.
            if (n > remaining())
                throw CodecError("list longer than the message");
            ValueList l;
            l.reserve(n);
            for (size_t i = 0; i < n; ++i)
                l.push_back(value(depth + 1));
            return Value(std::move(l));
        }
        case TMap: {
            const size_t n = size();
            // Each pair needs at least two bytes, one tag per key and one per value. With 9 bytes
            // left, at most 4 pairs fit. Both count checks run before reserve, so a forged count
            // cannot request a huge allocation.
            if (n > remaining() / 2)
                throw CodecError("map longer than the message");
            ValueMap m;
            m.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                Value k = value(depth + 1);
                Value v = value(depth + 1);
                m.emplace_back(std::move(k), std::move(v));
            }
            return Value(std::move(m));
        }
        default:
            throw CodecError("unknown type byte " + std::to_string(tag));
        }
    }

private:
    void need(size_t n) const
    {
        if (n > remaining())
            throw CodecError("message truncated");
    }
    const QByteArray& data_;
    size_t pos_;
};

} // namespace

QByteArray StandardCodec::encode(const Value& v)
{
    Writer w;
    w.value(v);
    return w.out;
}

Value StandardCodec::decode(const QByteArray& bytes)
{
    Reader r(bytes);
    Value v = r.value();
    // The whole buffer must be one value; for example, two concatenated values throw here.
    if (!r.atEnd())
        throw CodecError("trailing bytes after the value");
    return v;
}

QByteArray MethodCodec::encodeMethodCall(const MethodCall& call)
{
    Writer w;
    w.value(Value(call.method));
    w.value(call.arguments);
    return w.out;
}

MethodCall MethodCodec::decodeMethodCall(const QByteArray& bytes)
{
    Reader r(bytes);
    Value name = r.value();
    // Both values are read before the name is checked, so a truncated call reports truncation
    // first.
    Value args = r.value();
    if (!name.is<QString>())
        throw CodecError("method name is not a string");
    if (!r.atEnd())
        throw CodecError("trailing bytes after the method call");
    return {name.as<QString>(), std::move(args)};
}

QByteArray MethodCodec::encodeSuccessEnvelope(const Value& v)
{
    Writer w;
    // The kind byte is part of the buffer, so it shifts the alignment of any double in v.
    w.byte(0);
    w.value(v);
    return w.out;
}

QByteArray MethodCodec::encodeErrorEnvelope(const QString& code, const QString& message, const Value& details)
{
    Writer w;
    w.byte(1);
    w.value(Value(code));
    // A null message is written as Null, which is distinct from an empty string.
    w.value(message.isNull() ? Value() : Value(message));
    w.value(details);
    return w.out;
}

MethodResponse MethodCodec::decodeEnvelope(const std::optional<QByteArray>& reply)
{
    // Only an absent reply means "not implemented"; a present but empty reply throws "message
    // truncated" at the first byte read.
    if (!reply)
        return MethodResponse::notImplemented();
    Reader r(*reply);
    const uint8_t kind = r.byte();
    if (kind == 0) {
        Value v = r.value();
        if (!r.atEnd())
            throw CodecError("trailing bytes after the envelope");
        return MethodResponse::success(std::move(v));
    }
    if (kind == 1) {
        Value code = r.value();
        Value message = r.value();
        Value details = r.value();
        if (!r.atEnd())
            throw CodecError("trailing bytes after the envelope");
        if (!code.is<QString>())
            throw CodecError("error code is not a string");
        return MethodResponse::error(code.as<QString>(), message.toString(), std::move(details));
    }
    // Any kind byte other than 0 or 1 is rejected.
    throw CodecError("invalid envelope");
}

} // namespace engine
