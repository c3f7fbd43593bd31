#include "app/model/rekordy.h"

#include "app/model/kody.h"

#include <cmath>
#include <limits>

void dopiszNapisJson(const QString& s, std::string& out)
{
    const QByteArray utf8 = s.toUtf8();
    dopiszNapisJson(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), out);
}

namespace pole {

int naInt(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

int64_t naInt64(double d)
{
    if (std::isnan(d))
        return 0;
    // 2^63 is exactly representable; anything at or above it is clamped.
    if (d >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

const Json& wymagane(const Json& j, const char* klucz)
{
    const Json* v = j.find(klucz);
    if (!v || v->isNull())
        throw BladRekordu(std::string("brak pola \"") + klucz + "\"");
    return *v;
}

static void zlyTyp(const char* klucz)
{
    throw BladRekordu(std::string("zły typ pola \"") + klucz + "\"");
}

std::optional<QString> napisLubNull(const Json& j, const char* klucz)
{
    const Json* v = j.find(klucz);
    if (!v || v->isNull())
        return std::nullopt;
    if (!v->isString())
        zlyTyp(klucz);
    return v->qstr();
}

std::optional<int64_t> calkowitaLubNull(const Json& j, const char* klucz)
{
    const Json* v = j.find(klucz);
    if (!v || v->isNull())
        return std::nullopt;
    if (!v->isInt())
        zlyTyp(klucz);
    return v->asInt();
}

std::optional<double> liczbaLubNull(const Json& j, const char* klucz)
{
    const Json* v = j.find(klucz);
    if (!v || v->isNull())
        return std::nullopt;
    if (!v->isNumber())
        zlyTyp(klucz);
    return v->asDouble();
}

void dopiszPunkty(const std::vector<double>& pts, std::string& out)
{
    // Numbers gathered in a local block and appended a block at a time.
    char blok[4096];
    char* p = blok;
    *p++ = '[';
    for (size_t i = 0; i < pts.size(); ++i) {
        if (p > blok + sizeof blok - (kMaksZnakowDouble + 2)) {
            out.append(blok, p);
            p = blok;
        }
        if (i)
            *p++ = ',';
        p = zapiszDouble(pts[i], p);
    }
    *p++ = ']';
    out.append(blok, p);
}

std::vector<double> punkty(const Json& j, const char* klucz)
{
    const Json& v = wymagane(j, klucz);
    if (!v.isArray())
        zlyTyp(klucz);
    std::vector<double> pts;
    pts.reserve(v.arr().size());
    for (const Json& e : v.arr()) {
        if (!e.isNumber())
            zlyTyp(klucz);
        pts.push_back(e.asDouble());
    }
    return pts;
}

} // namespace pole

namespace {

std::optional<int> obetnij(std::optional<double> d)
{
    if (!d)
        return std::nullopt;
    return pole::naInt(*d);
}

Json liczbyPunktow(const std::vector<double>& pts)
{
    Json::Tablica a;
    a.reserve(pts.size());
    for (double d : pts)
        a.emplace_back(d);
    return Json(std::move(a));
}

} // namespace

Json Note::toJson() const
{
    Json::Obiekt o;
    o.reserve(15);
    o.emplace_back("id", Json(id));
    o.emplace_back("nr", Json(nr));
    o.emplace_back("page", Json(page));
    o.emplace_back("x", Json(x));
    o.emplace_back("y", Json(y));
    o.emplace_back("text", Json(text));
    o.emplace_back("photo", photo ? Json(*photo) : Json());
    o.emplace_back("ts", Json(ts));
    o.emplace_back("photoTs", photoTs ? Json(*photoTs) : Json());
    o.emplace_back("audio", audio ? Json(*audio) : Json());
    o.emplace_back("audioMs", audioMs ? Json(*audioMs) : Json());
    if (wideo)
        o.emplace_back("wideo", Json(*wideo));
    if (icon)
        o.emplace_back("icon", Json(*icon));
    if (rgb)
        o.emplace_back("rgb", Json(*rgb));
    if (oog)
        o.emplace_back("oog", Json(*oog));
    return Json(std::move(o));
}

void Note::dopiszJson(std::string& out) const
{
    auto napisLubNull = [&out](const std::optional<QString>& v) {
        if (v)
            dopiszNapisJson(*v, out);
        else
            out += "null";
    };
    auto liczbaLubNull = [&out](const auto& v) {
        if (v)
            dopiszInt(*v, out);
        else
            out += "null";
    };
    out += "{\"id\":";
    dopiszInt(id, out);
    out += ",\"nr\":";
    dopiszInt(nr, out);
    out += ",\"page\":";
    dopiszInt(page, out);
    out += ",\"x\":";
    dopiszDouble(x, out);
    out += ",\"y\":";
    dopiszDouble(y, out);
    out += ",\"text\":";
    dopiszNapisJson(text, out);
    out += ",\"photo\":";
    napisLubNull(photo);
    out += ",\"ts\":";
    dopiszInt(ts, out);
    out += ",\"photoTs\":";
    liczbaLubNull(photoTs);
    out += ",\"audio\":";
    napisLubNull(audio);
    out += ",\"audioMs\":";
    liczbaLubNull(audioMs);
    if (wideo) {
        out += ",\"wideo\":";
        dopiszNapisJson(*wideo, out);
    }
    if (icon) {
        out += ",\"icon\":";
        dopiszInt(*icon, out);
    }
    if (rgb) {
        out += ",\"rgb\":";
        dopiszInt(*rgb, out);
    }
    if (oog) {
        out += ",\"oog\":";
        dopiszNapisJson(*oog, out);
    }
    out += '}';
}

Note Note::fromJson(const Json& j)
{
    if (!j.isObject())
        throw BladRekordu("notatka nie jest obiektem");
    Note n;
    const Json& id = pole::wymagane(j, "id");
    const Json& page = pole::wymagane(j, "page");
    const Json& x = pole::wymagane(j, "x");
    const Json& y = pole::wymagane(j, "y");
    const Json& text = pole::wymagane(j, "text");
    if (!id.isInt() || !page.isInt() || !x.isNumber() || !y.isNumber() || !text.isString())
        throw BladRekordu("notatka ma pole złego typu");
    n.id = id.asInt();
    n.page = pole::naInt(static_cast<double>(page.asInt()));
    n.x = x.asDouble();
    n.y = y.asDouble();
    n.text = kanonizujKody(text.qstr());
    n.photo = pole::napisLubNull(j, "photo");
    n.audio = pole::napisLubNull(j, "audio");
    n.wideo = pole::napisLubNull(j, "wideo");
    if (auto oog = pole::napisLubNull(j, "oog"))
        n.oog = normNumerKodu(*oog);
    n.photoTs = pole::calkowitaLubNull(j, "photoTs");
    n.ts = pole::calkowitaLubNull(j, "ts").value_or(n.id);
    n.audioMs = obetnij(pole::liczbaLubNull(j, "audioMs"));
    n.icon = obetnij(pole::liczbaLubNull(j, "icon"));
    n.rgb = obetnij(pole::liczbaLubNull(j, "rgb"));
    if (const Json* nr = j.find("nr"); nr && nr->isInt())
        n.nr = nr->asInt();
    else
        n.nr = pole::naInt64(pole::liczbaLubNull(j, "nr").value_or(0));
    return n;
}

Json Stroke::toJson() const
{
    Json::Obiekt o;
    o.reserve(6);
    o.emplace_back("id", Json(id));
    o.emplace_back("page", Json(page));
    o.emplace_back("pts", liczbyPunktow(pts));
    o.emplace_back("color", Json(color));
    o.emplace_back("width", Json(width));
    if (!nazwa.isEmpty())
        o.emplace_back("nazwa", Json(nazwa));
    return Json(std::move(o));
}

void Stroke::dopiszJson(std::string& out) const
{
    out += "{\"id\":";
    dopiszInt(id, out);
    out += ",\"page\":";
    dopiszInt(page, out);
    out += ",\"pts\":";
    pole::dopiszPunkty(pts, out);
    out += ",\"color\":";
    dopiszInt(color, out);
    out += ",\"width\":";
    dopiszDouble(width, out);
    if (!nazwa.isEmpty()) {
        out += ",\"nazwa\":";
        dopiszNapisJson(nazwa, out);
    }
    out += '}';
}

Stroke Stroke::fromJson(const Json& j)
{
    return zPol(j, nullptr);
}

Stroke Stroke::zPol(const Json& j, const std::vector<double>* punkty)
{
    if (!j.isObject())
        throw BladRekordu("rysunek nie jest obiektem");
    Stroke s;
    const Json& page = pole::wymagane(j, "page");
    const Json& color = pole::wymagane(j, "color");
    const Json& width = pole::wymagane(j, "width");
    if (!page.isNumber() || !color.isNumber() || !width.isNumber())
        throw BladRekordu("rysunek ma pole złego typu");
    s.page = pole::naInt(page.asDouble());
    s.color = color.isInt() ? color.asInt() : pole::naInt64(color.asDouble());
    s.width = width.asDouble();
    s.pts = punkty ? *punkty : pole::punkty(j, "pts");
    if (auto id = pole::liczbaLubNull(j, "id"))
        s.id = j.find("id")->isInt() ? j.find("id")->asInt() : pole::naInt64(*id);
    s.nazwa = pole::napisLubNull(j, "nazwa").value_or(QString());
    return s;
}
