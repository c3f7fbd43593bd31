/*
 * Numeric readers widen int32 and int64, while toBool and toString accept only their exact type.
 * find scans map pairs in order and skips keys that are not text, so the first matching key wins.
 * operator[] returns one shared null Value when the key is absent.
 */
#include "engine/value.h"

namespace engine {

bool Value::toBool(bool fallback) const
{
    return is<bool>() ? as<bool>() : fallback;
}

// A double is not truncated: 2.5 yields the fallback.
int64_t Value::toInt(int64_t fallback) const
{
    if (is<int32_t>())
        return as<int32_t>();
    if (is<int64_t>())
        return as<int64_t>();
    return fallback;
}

double Value::toDouble(double fallback) const
{
    if (is<double>())
        return as<double>();
    if (is<int32_t>())
        return as<int32_t>();
    if (is<int64_t>())
        return static_cast<double>(as<int64_t>());
    return fallback;
}

QString Value::toString(const QString& fallback) const
{
    return is<QString>() ? as<QString>() : fallback;
}

const Value* Value::find(const QString& key) const
{
    if (!is<ValueMap>())
        return nullptr;
    for (const auto& [k, v] : as<ValueMap>())
        if (k.is<QString>() && k.as<QString>() == key)
            return &v;
    return nullptr;
}

const Value& Value::operator[](const QString& key) const
{
    static const Value none;
    const Value* v = find(key);
    return v ? *v : none;
}

} // namespace engine
