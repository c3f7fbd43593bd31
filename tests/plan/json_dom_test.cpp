/*
 * Tests the JSON DOM. Parsing keeps the order of object keys and whether a number was written as
 * an integer or a double. Writing, through zapiszJson and dopiszDouble, keeps a double a double
 * and reads it back without loss. Further tests cover duplicate keys, escapes and surrogates, and
 * integers past the int64 range. Malformed, too deeply nested or non-finite input raises BladJson
 * instead of crashing.
 */
#include "app/plan/json_dom.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonDom, ZapisZachowujeKolejnoscKluczyIRodzajLiczby)
{
    const Json j = parseJson(R"({"b":1,"a":1.0,"c":[100.0,-0.5,1e21,1e-7,0.000001,123456789012345678],"d":null,"e":"ą\"\n"})");
    // "1.0" is written back with its ".0" and 1e21 as "1e+21". 1e-7 keeps its exponent while
    // 0.000001 stays plain, and the 18-digit integer stays an integer.
    EXPECT_EQ(zapiszJson(j),
              R"({"b":1,"a":1.0,"c":[100.0,-0.5,1e+21,1e-7,0.000001,123456789012345678],"d":null,"e":"ą\"\n"})");
    ASSERT_TRUE(j.find("b")->isInt());
    ASSERT_TRUE(j.find("a")->isDouble());
}

TEST(JsonDom, DoubleZapisanyJakDoubleWKazdymZakresie)
{
    // 1e20 is still written out in full with ".0", while 1e21 switches to an exponent. 1.5e-7 uses
    // an exponent and 0.000001 does not. -0.0 keeps its sign.
    const std::pair<double, const char*> przypadki[] = {
        {100.0, "100.0"}, {0.5, "0.5"}, {-2.0, "-2.0"}, {1e20, "100000000000000000000.0"}, {1e21, "1e+21"},
        {1.5e-7, "1.5e-7"}, {0.000001, "0.000001"}, {123456.789, "123456.789"}, {-0.0, "-0.0"}, {5e-324, "5e-324"},
    };
    for (const auto& [d, tekst] : przypadki) {
        std::string s;
        dopiszDouble(d, s);
        EXPECT_EQ(s, tekst);
    }
}

TEST(JsonDom, DoubleWracaBezStratyPoZapisie)
{
    // Each value must come back bit for bit, including the largest double and the smallest
    // subnormal.
    for (double d : {0.1, 1.0 / 3.0, 595.2755905511812, -123456.789e-12, 1.7976931348623157e308, 5e-324, -0.0}) {
        std::string s;
        dopiszDouble(d, s);
        const Json j = parseJson(s);
        ASSERT_TRUE(j.isDouble()) << s;
        EXPECT_EQ(j.asDouble(), d) << s;
    }
}

TEST(JsonDom, ZduplikowanyKluczOstatniWygrywaNaMiejscuPierwszego)
{
    // The last value wins but the key keeps the position of its first occurrence.
    EXPECT_EQ(zapiszJson(parseJson(R"({"a":1,"b":2,"a":3})")), R"({"a":3,"b":2})");
    std::string duzy = "{";
    // i % 40 repeats each key: k0 gets 0, 40 and 80, so it ends first in order with 80, among 40
    // keys.
    for (int i = 0; i < 100; ++i)
        duzy += "\"k" + std::to_string(i % 40) + "\":" + std::to_string(i) + ",";
    duzy.back() = '}';
    const Json j = parseJson(duzy);
    ASSERT_EQ(j.obj().size(), 40u);
    EXPECT_EQ(j.obj()[0].first, "k0");
    EXPECT_EQ(j.obj()[0].second.asInt(), 80);
}

TEST(JsonDom, UcieczkiIPaarySurogatow)
{
    const Json j = parseJson(R"(["\u0041\u00f3\ud83d\ude00\/\b\t", "\ud800x"])");
    EXPECT_EQ(j.arr()[0].str(), "Aó\xF0\x9F\x98\x80/\b\t");
    // An unpaired high surrogate is replaced rather than rejected, and the following 'x' is kept.
    EXPECT_EQ(j.arr()[1].str(), "\xEF\xBF\xBDx");
    EXPECT_EQ(zapiszJson(Json(std::string("\x01\x1f"))), R"("\u0001\u001f")");
}

TEST(JsonDom, DuzeLiczbyCalkowitePrzechodzaWDouble)
{
    // INT64_MAX and INT64_MIN stay integers, and one past the maximum becomes a double. An
    // underflowing 1e-400 reads as 0.0, while an overflowing 1e400 is rejected below.
    const Json j = parseJson("[9223372036854775807,9223372036854775808,-9223372036854775808,1e-400]");
    EXPECT_TRUE(j.arr()[0].isInt());
    EXPECT_TRUE(j.arr()[1].isDouble());
    EXPECT_TRUE(j.arr()[2].isInt());
    EXPECT_EQ(j.arr()[3].asDouble(), 0.0);
}

TEST(JsonDom, WrogieWejscieDajeBladZamiastAwarii)
{
    // 100000 open brackets must give an error, not exhaust the stack. 300 levels are also refused
    // while 200 pass in the next test, so the limit lies between them.
    const std::string gleboko(100000, '[');
    // Also refused: NaN and Infinity, leading zeros, "1." and ".5", a '+' sign, trailing commas,
    // malformed UTF-8, a raw newline in a string, bad escapes, text after the value, a truncated
    // literal, and an embedded NUL. The NUL case is built with an explicit length of 7 so it stays
    // in the string.
    const std::string niepoprawne[] = {
        "",
        " ",
        gleboko,
        std::string(300, '[') + std::string(300, ']'),
        "NaN",
        "[Infinity]",
        "-Infinity",
        "[1e400]",
        "[-1e999]",
        "01",
        "[1.]",
        "[.5]",
        "[+1]",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "[1,]",
        "\"\xC3\"",
        "\"\xED\xA0\x80\"",
        "\"\xC0\xAF\"",
        "\"\xF5\x80\x80\x80\"",
        "\"a\nb\"",
        "\"\\x\"",
        "\"\\u12\"",
        "[1] x",
        "tru",
        "{\"a\":}",
        std::string("[1,\0 2]", 7),
    };
    for (const std::string& t : niepoprawne)
        EXPECT_THROW(parseJson(t), BladJson) << t.substr(0, 40);
}

TEST(JsonDom, GlebokoscDopuszczalnaPrzechodzi)
{
    const std::string t = std::string(200, '[') + std::string(200, ']');
    EXPECT_NO_THROW(parseJson(t));
}

TEST(JsonDom, NieskonczonoscNieMaZapisu)
{
    std::string s;
    // Infinity and NaN have no JSON form, so writing them throws.
    EXPECT_THROW(dopiszDouble(std::numeric_limits<double>::infinity(), s), BladJson);
    EXPECT_THROW(zapiszJson(Json(std::nan(""))), BladJson);
}

TEST(JsonDom, ZnacznikBomNaPoczatkuJestPomijany)
{
    // A leading UTF-8 byte order mark is skipped before parsing.
    EXPECT_EQ(parseJson("\xEF\xBB\xBF{\"a\":1}").find("a")->asInt(), 1);
}

} // namespace
