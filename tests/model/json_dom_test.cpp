#include "app/model/json_dom.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(JsonDom, ZapisZachowujeKolejnoscKluczyIRodzajLiczby)
{
    const Json j = parseJson(R"({"b":1,"a":1.0,"c":[100.0,-0.5,1e21,1e-7,0.000001,123456789012345678],"d":null,"e":"ą\"\n"})");
    EXPECT_EQ(zapiszJson(j),
              R"({"b":1,"a":1.0,"c":[100.0,-0.5,1e+21,1e-7,0.000001,123456789012345678],"d":null,"e":"ą\"\n"})");
    ASSERT_TRUE(j.find("b")->isInt());
    ASSERT_TRUE(j.find("a")->isDouble());
}

TEST(JsonDom, DoubleZapisanyJakDoubleWKazdymZakresie)
{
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
    for (double d : {0.1, 1.0 / 3.0, 595.2755905511812, -123456.789e-12, 1.7976931348623157e308, 5e-324, -0.0}) {
        std::string s;
        dopiszDouble(d, s);
        const Json j = parseJson(s);
        ASSERT_TRUE(j.isDouble()) << s;
        EXPECT_EQ(j.asDouble(), d) << s;
    }
}

// Every double, written: reads back to itself, with exactly the digits of the standard library's
// shortest form (as few as possible, the nearest of those, ties to even), laid out fixed for decimal
// exponents -7 < e < 21 and exponential otherwise. The cases cover random bits, the range plan
// coordinates live in, powers of two (where the gap below is half the gap above), short decimals,
// integers and doubles half way between two short decimals.
TEST(JsonDom, DoubleNajkrotszyIDokladnyDlaLosowychBitow)
{
    std::mt19937_64 los(11);
    const auto zBitow = [](uint64_t bity) {
        double d = 0;
        std::memcpy(&d, &bity, sizeof d);
        return d;
    };
    const std::function<double()> zrodla[] = {
        [&] { return zBitow(los()); },
        [&] { return std::uniform_real_distribution<double>(-3000, 3000)(los); },
        // any mantissa, binary exponents from 2^-60 to 2^70
        [&] { return zBitow((uint64_t{1023 - 60 + los() % 131} << 52) | (los() & ((uint64_t{1} << 52) - 1))); },
        [&] { return std::ldexp(1.0 + static_cast<double>(los() % 8) / 8, static_cast<int>(los() % 240) - 120); },
        [&] { return static_cast<double>(static_cast<int64_t>(los() % 20000000) - 10000000) / 1000; },
        [&] { return static_cast<double>(static_cast<int64_t>(los() >> (los() % 64))); },
        // x.5 at the scale of a few digits: the shortest form must round the tie to even
        [&] { return (static_cast<double>(los() % 100000) + 0.5) * std::pow(10.0, static_cast<int>(los() % 30) - 15); },
    };
    for (int i = 0; i < 350000; ++i) {
        const double d = zrodla[static_cast<size_t>(i) % std::size(zrodla)]();
        if (!std::isfinite(d))
            continue;
        std::string s;
        dopiszDouble(d, s);
        double z = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), z);
        ASSERT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << s;
        ASSERT_EQ(std::memcmp(&z, &d, sizeof d), 0) << s;

        char wzor[64];
        const auto w = std::to_chars(wzor, wzor + sizeof wzor, d, std::chars_format::scientific);
        const std::string_view naukowy(wzor, static_cast<size_t>(w.ptr - wzor));
        const size_t e = naukowy.find('e');
        const int wykladnik = std::stoi(std::string(naukowy.substr(e + 1)));
        std::string cyfryWzoru;
        for (char c : naukowy.substr(0, e))
            if (c >= '0' && c <= '9')
                cyfryWzoru += c;
        if (d == 0)
            cyfryWzoru.clear();
        const bool wykladniczy = s.find('e') != std::string::npos;
        ASSERT_EQ(wykladniczy, d != 0 && (wykladnik >= 21 || wykladnik < -6)) << s;
        std::string mantysa = wykladniczy ? s.substr(0, s.find('e')) : s;
        std::string cyfry;
        for (char c : mantysa)
            if (c >= '0' && c <= '9')
                cyfry += c;
        cyfry.erase(0, std::min(cyfry.find_first_not_of('0'), cyfry.size()));
        while (!cyfry.empty() && cyfry.back() == '0')
            cyfry.pop_back();
        ASSERT_EQ(cyfry, cyfryWzoru) << s << " " << naukowy;
    }
}

TEST(JsonDom, LiczbyCalkowiteJakBibliotekaStandardowa)
{
    std::vector<int64_t> wartosci = {0, -1, 9, 10, 99, 100, 99999999, 100000000, 100000001, 1700000000000,
                                     std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    std::mt19937_64 los(3);
    for (int i = 0; i < 20000; ++i)
        wartosci.push_back(static_cast<int64_t>(los()) >> (los() % 64));
    for (int64_t v : wartosci) {
        std::string s;
        dopiszInt(v, s);
        ASSERT_EQ(s, std::to_string(v));
        ASSERT_EQ(parseJson(s).asInt(), v) << s;
    }
}

// Decimal texts of every shape read to the double the standard library reads from them.
TEST(JsonDom, LiczbaCzytanaJakBibliotekaStandardowa)
{
    std::mt19937_64 los(5);
    auto cyfry = [&](int n, bool pierwszaNiezerowa) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += static_cast<char>('0' + (i == 0 && pierwszaNiezerowa ? 1 + los() % 9 : los() % 10));
        return t;
    };
    for (int i = 0; i < 100000; ++i) {
        std::string t = los() % 4 == 0 ? "-" : "";
        const int calkowitych = static_cast<int>(los() % 21);
        t += calkowitych == 0 ? "0" : cyfry(calkowitych, true);
        const int ulamkowych = static_cast<int>(los() % 22);
        if (ulamkowych > 0 || calkowitych == 0)
            t += "." + std::string(los() % 3 == 0 ? los() % 12 : 0, '0') + cyfry(std::max(ulamkowych, 1), false);
        if (los() % 3 == 0)
            t += (los() % 2 ? "e" : "E") + std::string(los() % 2 ? "-" : "+") + std::to_string(los() % 40);
        if (t.find_first_of(".eE") == std::string::npos)
            t += ".0";
        double oczekiwana = 0;
        std::from_chars(t.data(), t.data() + t.size(), oczekiwana);
        const Json j = parseJson(t);
        ASSERT_TRUE(j.isDouble()) << t;
        const double d = j.asDouble();
        ASSERT_EQ(std::memcmp(&d, &oczekiwana, sizeof d), 0) << t;
        // The same number with a long text after it, as in a list of points, is read in
        // whole words.
        const Json w = parseJson("[" + t + ",1.25,-3,4.5e1,0.125,7]");
        ASSERT_TRUE(w.arr()[0].isDouble()) << t;
        const double wSrodku = w.arr()[0].asDouble();
        ASSERT_EQ(std::memcmp(&wSrodku, &oczekiwana, sizeof d), 0) << t;
        ASSERT_EQ(w.arr()[1].asDouble(), 1.25) << t;
    }
    const std::pair<const char*, int64_t> calkowite[] = {
        {"0", 0}, {"-0", 0}, {"999999999999999999", 999999999999999999LL}, {"-1000000000000000000", -1000000000000000000LL},
        {"1700000000000", 1700000000000LL},
    };
    for (const auto& [t, v] : calkowite) {
        const Json j = parseJson(t);
        ASSERT_TRUE(j.isInt()) << t;
        EXPECT_EQ(j.asInt(), v) << t;
    }
}

TEST(JsonDom, ZduplikowanyKluczOstatniWygrywaNaMiejscuPierwszego)
{
    EXPECT_EQ(zapiszJson(parseJson(R"({"a":1,"b":2,"a":3})")), R"({"a":3,"b":2})");
    std::string duzy = "{";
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
    EXPECT_EQ(j.arr()[1].str(), "\xEF\xBF\xBDx");
    EXPECT_EQ(zapiszJson(Json(std::string("\x01\x1f"))), R"("\u0001\u001f")");
}

// A text read from a JSON string and written again is the same text, byte order marks included:
// the plain UTF-8 decoding drops one at the start, which changed a value at every save.
TEST(JsonDom, TekstZeZnacznikiemBomWracaBezZmian)
{
    const std::vector<std::string> teksty{
        "\xEF\xBB\xBF" "01-0C\f",                   // one mark at the start
        "\xEF\xBB\xBF\xEF\xBB\xBF" "01-0C\f",       // two
        "\xEF\xBB\xBF",                             // only the mark
        "a\xEF\xBB\xBF" "b",                        // in the middle
        "zwykły tekst",
        "",
    };
    for (const std::string& t : teksty) {
        SCOPED_TRACE(t);
        const Json j = parseJson(zapiszJson(Json(Json::Obiekt{{t, Json(t)}})));
        const QString tekst = j.obj()[0].second.qstr();
        EXPECT_EQ(tekst.toUtf8().toStdString(), t);
        EXPECT_EQ(tekstZUtf8(j.obj()[0].first).toUtf8().toStdString(), t);
        // Written from the text and read once more: still the same.
        const Json znowu = parseJson(zapiszJson(Json(tekst)));
        EXPECT_EQ(znowu.qstr(), tekst);
    }
    // Invalid bytes after a mark are replaced as everywhere else, never dropped silently.
    EXPECT_EQ(tekstZUtf8("\xEF\xBB\xBF\xFF"), QString(QChar(0xFEFF)) + QChar(QChar::ReplacementCharacter));
}

TEST(JsonDom, DuzeLiczbyCalkowitePrzechodzaWDouble)
{
    const Json j = parseJson("[9223372036854775807,9223372036854775808,-9223372036854775808,1e-400]");
    EXPECT_TRUE(j.arr()[0].isInt());
    EXPECT_TRUE(j.arr()[1].isDouble());
    EXPECT_TRUE(j.arr()[2].isInt());
    EXPECT_EQ(j.arr()[3].asDouble(), 0.0);
}

TEST(JsonDom, WrogieWejscieDajeBladZamiastAwarii)
{
    const std::string gleboko(100000, '[');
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
    EXPECT_THROW(dopiszDouble(std::numeric_limits<double>::infinity(), s), BladJson);
    EXPECT_THROW(zapiszJson(Json(std::nan(""))), BladJson);
}

TEST(JsonDom, ZnacznikBomNaPoczatkuJestPomijany)
{
    EXPECT_EQ(parseJson("\xEF\xBB\xBF{\"a\":1}").find("a")->asInt(), 1);
}

} // namespace
