#pragma once
// A value that crosses a channel: what the standard codec can encode.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueList = std::vector<Value>;
// Maps keep their insertion order; keys may be any value.
using ValueMap = std::vector<std::pair<Value, Value>>;

class Value {
public:
    using Storage = std::variant<std::monostate, bool, int32_t, int64_t, double, QString, QByteArray,
                                 ValueList, ValueMap>;
    enum class Type { Null, Bool, Int32, Int64, Double, String, Bytes, List, Map };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int32_t i) : v_(i) {}
    Value(int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(QString::fromUtf8(s)) {}
    Value(QString s) : v_(std::move(s)) {}
    Value(QByteArray b) : v_(std::move(b)) {}
    Value(ValueList l) : v_(std::move(l)) {}
    Value(ValueMap m) : v_(std::move(m)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    template <typename T> bool is() const { return std::holds_alternative<T>(v_); }
    template <typename T> const T& as() const { return std::get<T>(v_); }
    template <typename T> T& as() { return std::get<T>(v_); }
    const Storage& storage() const { return v_; }

    // Lenient readers for callers that expect one kind and take a fallback otherwise.
    bool toBool(bool fallback = false) const;
    int64_t toInt(int64_t fallback = 0) const;        // int32 or int64
    double toDouble(double fallback = 0.0) const;     // any number
    QString toString(const QString& fallback = {}) const;

    // Map look-up by text key; nullptr when this is no map or the key is absent.
    const Value* find(const QString& key) const;
    const Value& operator[](const QString& key) const;

    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

private:
    Storage v_;
};

} // namespace engine
