/*
 * Pins the wire format of StandardCodec and the envelopes of MethodCodec. The hex cases fix the
 * type tags: 00 null, 01/02 true/false, 03 int32, 04 int64, 06 double, 07 string, 08 bytes, 0c
 * list and 0d map. Integers are little-endian. The tests cover round trips, exact bytes, the
 * boundaries of the size prefix, the alignment of doubles and the refusal of malformed or overly
 * deep input with CodecError.
 */
#include "engine/codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

Value roundTrip(const Value& v) { return StandardCodec::decode(StandardCodec::encode(v)); }

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

} // namespace

TEST(StandardCodec, EveryTypeRoundTrips)
{
    // Map keys may be of any Value type, a null key included.
    const ValueMap mapa = {{Value("lux"), Value(342.5)}, {Value(int32_t(7)), Value("siedem")}, {Value(), Value(true)}};
    const Value przypadki[] = {
        Value(),
        Value(true),
        Value(false),
        Value(int32_t(0)),
        Value(std::numeric_limits<int32_t>::min()),
        Value(std::numeric_limits<int32_t>::max()),
        Value(int64_t(1) << 40),
        Value(std::numeric_limits<int64_t>::min()),
        Value(0.1),
        Value(-std::numeric_limits<double>::infinity()),
        Value(QString()),
        Value(QStringLiteral("zażółć gęślą jaźń")),
        Value(QByteArray("\x00\x01\xff", 3)),
        Value(ValueList{Value(1), Value("a"), Value(ValueList{}), Value(2.5)}),
        Value(mapa),
    };
    for (const Value& v : przypadki)
        EXPECT_EQ(roundTrip(v), v);
}

TEST(StandardCodec, WireBytesOfScalars)
{
    struct Case {
        Value v;
        // Example: int32 1 is tag 03 followed by 01000000. Double 1.0 is tag 06, seven padding
        // bytes up to offset 8, then the little-endian IEEE bytes ending in f03f.
        const char* hex;
    } cases[] = {
        {Value(), "00"},
        {Value(true), "01"},
        {Value(false), "02"},
        {Value(int32_t(1)), "0301000000"},
        {Value(int64_t(-1)), "04ffffffffffffffff"},
        // A double is aligned to 8 bytes from the start of the message.
        {Value(1.0), "0600000000000000000000000000f03f"},
        {Value("ą"), "0702c485"},
        {Value(QByteArray("\x07", 1)), "080107"},
        {Value(ValueList{Value(true)}), "0c0101"},
        {Value(ValueMap{{Value("a"), Value()}}), "0d01070161" "00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StandardCodec::encode(c.v).toHex(), QByteArray(c.hex)) << c.hex;
}

// Sizes up to 253 take one byte. From 254 to 0xFFFF the marker fe is followed by two little-endian
// bytes, so 254 gives fe fe00. From 0x10000 on, the marker ff is followed by four bytes, giving ff
// 00000100.
TEST(StandardCodec, SizePrefixBoundaries)
{
    struct Case {
        int length;
        QByteArray prefix; // type byte then the size bytes
    } cases[] = {
        {0, hex("0800")},
        {253, hex("08fd")},
        {254, hex("08fefe00")},
        {255, hex("08feff00")},
        {0xFFFF, hex("08feffff")},
        {0x10000, hex("08ff00000100")},
    };
    for (const auto& c : cases) {
        const QByteArray payload(c.length, 'x');
        const QByteArray enc = StandardCodec::encode(Value(payload));
        EXPECT_EQ(enc.left(c.prefix.size()).toHex(), c.prefix.toHex()) << c.length;
        // The encoding is exactly prefix plus payload, with no trailing bytes.
        EXPECT_EQ(enc.size(), c.prefix.size() + c.length);
        EXPECT_EQ(StandardCodec::decode(enc), Value(payload));
    }
}

TEST(StandardCodec, DoubleInsideListKeepsAlignment)
{
    const Value v(ValueList{Value("ab"), Value(2.5), Value(ValueList{Value(int32_t(3)), Value(-0.5)})});
    const QByteArray enc = StandardCodec::encode(v);
    // List tag, count, string tag, size and two bytes fill 0..5; the double's tag sits at 6 and
    // one byte of padding brings its value to offset 8.
    EXPECT_EQ(static_cast<uint8_t>(enc[6]), 6);
    EXPECT_EQ(enc[7], '\0');
    // Decoding has to skip the same padding, including before the nested -0.5, or it would read
    // the wrong bytes.
    EXPECT_EQ(StandardCodec::decode(enc), v);
}

TEST(StandardCodec, MalformedInputIsRefused)
{
    const char* cases[] = {
        "",                 // nothing
        "03010000",         // truncated int32
        "0705616263",       // string longer than the message
        "0cff000000ff",     // list claiming 2^32-ish elements
        "0d05",             // map without entries
        "63",               // unknown type
        "0000",             // trailing byte
        "06000000",         // double without its bytes
    };
    for (const char* h : cases)
        EXPECT_THROW(StandardCodec::decode(hex(h)), CodecError) << h;
}

TEST(StandardCodec, DeepNestingIsRefusedNotOverflowed)
{
    QByteArray deep;
    // 100000 nested one-element lists end in a null. The decoder must refuse this with CodecError
    // instead of recursing until the stack runs out.
    for (int i = 0; i < 100000; ++i)
        deep.append("\x0c\x01", 2);
    deep.append('\0');
    EXPECT_THROW(StandardCodec::decode(deep), CodecError);
}

TEST(MethodCodec, CallsAndEnvelopes)
{
    const MethodCall call{QStringLiteral("start"), Value(ValueMap{{Value("port"), Value("COM4")}})};
    const MethodCall back = MethodCodec::decodeMethodCall(MethodCodec::encodeMethodCall(call));
    EXPECT_EQ(back.method, call.method);
    EXPECT_EQ(back.arguments, call.arguments);

    const MethodResponse ok = MethodCodec::decodeEnvelope(MethodCodec::encodeSuccessEnvelope(Value(int32_t(5))));
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.value, Value(int32_t(5)));

    const MethodResponse err =
        MethodCodec::decodeEnvelope(MethodCodec::encodeErrorEnvelope("brak", "Nie ma miernika", Value(int32_t(3))));
    EXPECT_EQ(err.kind, MethodResponse::Kind::Error);
    EXPECT_EQ(err.code, QStringLiteral("brak"));
    EXPECT_EQ(err.message, QStringLiteral("Nie ma miernika"));
    EXPECT_EQ(err.details, Value(int32_t(3)));

    // No reply at all (nullopt) decodes as NotImplemented. A lone false (02) is not a valid
    // envelope and throws.
    EXPECT_EQ(MethodCodec::decodeEnvelope(std::nullopt).kind, MethodResponse::Kind::NotImplemented);
    EXPECT_THROW(MethodCodec::decodeEnvelope(hex("02")), CodecError);
    // An int32 in the place of the method name is refused.
    EXPECT_THROW(MethodCodec::decodeMethodCall(hex("0300000000" "00")), CodecError);
}
