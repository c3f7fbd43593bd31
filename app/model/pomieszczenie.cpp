#include "app/model/pomieszczenie.h"

#include "app/model/rekordy.h"


Pomieszczenie::Pomieszczenie(int64_t id_, int page_, std::vector<double> pts_, QString oznaczenie_, int rgb_,
                             std::optional<int64_t> ts_, std::optional<ParametryPomieszczenia> parametry_)
    : id(id_), page(page_), pts(std::move(pts_)), oznaczenie(std::move(oznaczenie_)), rgb(rgb_),
      ts(ts_.value_or(id_)), parametry(parametry_ ? std::move(*parametry_) : ParametryPomieszczenia{})
{
}

QString Pomieszczenie::opis() const
{
    const QString t = oznaczenie.trimmed();
    return t.isEmpty() ? QStringLiteral("pomieszczenie #") + QString::number(id) : t;
}

namespace {

// A parameter value stored as something other than text becomes its text ("500", "0.85").
QString jakoTekst(const Json& v)
{
    switch (v.typ()) {
    case Json::Typ::String: return v.qstr();
    case Json::Typ::Int: return QString::number(v.asInt());
    case Json::Typ::Null: return QStringLiteral("null");
    case Json::Typ::Bool: return v.asBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::Typ::Double: {
        std::string s;
        dopiszDouble(v.asDouble(), s);
        return QString::fromStdString(s);
    }
    default: return QString::fromStdString(zapiszJson(v));
    }
}

} // namespace

Json Pomieszczenie::toJson() const
{
    Json::Obiekt o;
    o.reserve(7);
    o.emplace_back("id", Json(id));
    o.emplace_back("page", Json(page));
    Json::Tablica a;
    a.reserve(pts.size());
    for (double d : pts)
        a.emplace_back(d);
    o.emplace_back("pts", Json(std::move(a)));
    o.emplace_back("oznaczenie", Json(oznaczenie));
    o.emplace_back("rgb", Json(rgb));
    o.emplace_back("ts", Json(ts));
    if (!parametry.empty()) {
        Json::Obiekt p;
        p.reserve(parametry.size());
        for (const auto& [k, v] : parametry)
            p.emplace_back(k.toStdString(), Json(v));
        o.emplace_back("parametry", Json(std::move(p)));
    }
    return Json(std::move(o));
}

void Pomieszczenie::dopiszJson(std::string& out) const
{
    out += "{\"id\":";
    dopiszInt(id, out);
    out += ",\"page\":";
    dopiszInt(page, out);
    out += ",\"pts\":";
    pole::dopiszPunkty(pts, out);
    out += ",\"oznaczenie\":";
    dopiszNapisJson(oznaczenie, out);
    out += ",\"rgb\":";
    dopiszInt(rgb, out);
    out += ",\"ts\":";
    dopiszInt(ts, out);
    if (!parametry.empty()) {
        out += ",\"parametry\":{";
        bool pierwszy = true;
        for (const auto& [k, v] : parametry) {
            if (!pierwszy)
                out += ',';
            pierwszy = false;
            dopiszNapisJson(k, out);
            out += ':';
            dopiszNapisJson(v, out);
        }
        out += '}';
    }
    out += '}';
}

Pomieszczenie Pomieszczenie::fromJson(const Json& j)
{
    return zPol(j, nullptr);
}

Pomieszczenie Pomieszczenie::zPol(const Json& j, const std::vector<double>* punkty)
{
    if (!j.isObject())
        throw BladRekordu("pomieszczenie nie jest obiektem");
    Pomieszczenie p;
    if (const Json* par = j.find("parametry"); par && par->isObject()) {
        p.parametry.reserve(par->obj().size());
        for (const auto& [k, v] : par->obj())
            p.parametry.emplace_back(QString::fromStdString(k), jakoTekst(v));
    }
    if (auto id = pole::liczbaLubNull(j, "id"))
        p.id = j.find("id")->isInt() ? j.find("id")->asInt() : pole::naInt64(*id);
    const Json& page = pole::wymagane(j, "page");
    if (!page.isNumber())
        throw BladRekordu("pomieszczenie ma stronę złego typu");
    p.page = pole::naInt(page.asDouble());
    p.pts = punkty ? *punkty : pole::punkty(j, "pts");
    if (const Json* oz = j.find("oznaczenie"); oz && !oz->isNull())
        p.oznaczenie = jakoTekst(*oz);
    if (auto hp = hpZParametrow(p.parametry))
        p.rgb = static_cast<int>(kolorZWysokosci(*hp));
    else
        p.rgb = pole::naInt(pole::liczbaLubNull(j, "rgb").value_or(kKolorPomieszczeniaDomyslny));
    if (auto ts = pole::liczbaLubNull(j, "ts"))
        p.ts = j.find("ts")->isInt() ? j.find("ts")->asInt() : pole::naInt64(*ts);
    else
        p.ts = p.id;
    return p;
}
