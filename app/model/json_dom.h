#pragma once
// JSON values of the plan files: objects keep their key order, integers stay apart from
// doubles, and the reader refuses hostile input (depth, size, invalid UTF-8) instead of crashing.

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class BladJson : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of a JSON string's UTF-8. A byte order mark at its start is a character of the text
// and is kept (QString::fromUtf8 drops it), so a text read and written again stays the same.
QString tekstZUtf8(std::string_view utf8);

class Json {
public:
    enum class Typ : uint8_t { Null, Bool, Int, Double, String, Array, Object };
    using Tablica = std::vector<Json>;
    // Keys are UTF-8; a key appears at most once.
    using Obiekt = std::vector<std::pair<std::string, Json>>;

    Json() noexcept : typ_(Typ::Null) { v_.i = 0; }
    Json(std::nullptr_t) noexcept : Json() {}
    Json(bool b) noexcept : typ_(Typ::Bool) { v_.b = b; }
    Json(int i) noexcept : typ_(Typ::Int) { v_.i = i; }
    Json(int64_t i) noexcept : typ_(Typ::Int) { v_.i = i; }
    Json(double d) noexcept : typ_(Typ::Double) { v_.d = d; }
    Json(const char* s) : Json(std::string(s)) {}
    Json(std::string s) : typ_(Typ::String) { v_.s = new std::string(std::move(s)); }
    Json(const QString& s) : Json(s.toStdString()) {}
    Json(Tablica a) : typ_(Typ::Array) { v_.a = new Tablica(std::move(a)); }
    Json(Obiekt o) : typ_(Typ::Object) { v_.o = new Obiekt(std::move(o)); }
    static Json tablica() { return Json(Tablica{}); }
    static Json obiekt() { return Json(Obiekt{}); }

    Json(const Json& other);
    Json(Json&& other) noexcept : typ_(other.typ_), v_(other.v_) { other.typ_ = Typ::Null; }
    Json& operator=(const Json& other);
    Json& operator=(Json&& other) noexcept;
    ~Json() { zwolnij(); }

    Typ typ() const { return typ_; }
    bool isNull() const { return typ_ == Typ::Null; }
    bool isBool() const { return typ_ == Typ::Bool; }
    bool isInt() const { return typ_ == Typ::Int; }
    bool isDouble() const { return typ_ == Typ::Double; }
    bool isNumber() const { return typ_ == Typ::Int || typ_ == Typ::Double; }
    bool isString() const { return typ_ == Typ::String; }
    bool isArray() const { return typ_ == Typ::Array; }
    bool isObject() const { return typ_ == Typ::Object; }

    // Accessors assume the matching type (checked by the callers above).
    bool asBool() const { return v_.b; }
    int64_t asInt() const { return v_.i; }
    double asDouble() const { return typ_ == Typ::Int ? static_cast<double>(v_.i) : v_.d; }
    const std::string& str() const { return *v_.s; }
    QString qstr() const { return tekstZUtf8(*v_.s); }
    const Tablica& arr() const { return *v_.a; }
    Tablica& arr() { return *v_.a; }
    const Obiekt& obj() const { return *v_.o; }
    Obiekt& obj() { return *v_.o; }

    // Object look-up; nullptr when this is no object or the key is absent.
    const Json* find(std::string_view key) const;
    // Object: replaces the value of an existing key in place, else appends.
    void set(std::string key, Json value);
    // Object: appends without looking for the key (caller guarantees it is new).
    void dopisz(std::string key, Json value) { v_.o->emplace_back(std::move(key), std::move(value)); }
    void push(Json value) { v_.a->push_back(std::move(value)); }

    friend bool operator==(const Json& a, const Json& b);

private:
    void zwolnij() noexcept;
    Typ typ_;
    union {
        bool b;
        int64_t i;
        double d;
        std::string* s;
        Tablica* a;
        Obiekt* o;
    } v_;
};

// Strict JSON (RFC 8259) of UTF-8 text. Throws BladJson on invalid input, invalid UTF-8,
// nesting deeper than 256, or a number outside the double range. Duplicate keys: the last
// value wins at the place of the first, as a map would keep it.
Json parseJson(std::string_view text);

// Compact text, UTF-8 unescaped except quotes, backslashes and control characters. Doubles are
// written in their shortest round-trip form and always read back as doubles ("100.0", "1e+21").
// Throws BladJson for a NaN or infinite double.
std::string zapiszJson(const Json& value);
void zapiszJson(const Json& value, std::string& out);

// The same text form for one double ("0.5", "100.0", "1.5e-7"), appended or written to a buffer
// of kMaksZnakowDouble characters (returns the end). Throws BladJson for a NaN or infinity.
constexpr size_t kMaksZnakowDouble = 32;
void dopiszDouble(double d, std::string& out);
char* zapiszDouble(double d, char* buf);
// An integer and a quoted, escaped UTF-8 text as zapiszJson writes them.
void dopiszInt(int64_t v, std::string& out);
void dopiszNapisJson(std::string_view s, std::string& out);
