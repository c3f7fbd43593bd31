/*
 * Tags a new photo with its location over a method channel and turns the reply into a GeoFix with
 * a display label. GeoTag::tag sends one "tag" call and maps the reply through zOdpowiedzi. When
 * that first reply says noPermission, it asks the permission handler (check, then request) and
 * retries exactly once. The attempt function lives in a shared_ptr that its own callbacks capture.
 * It is reset to null as soon as the result is delivered, which ends the self-reference.
 */
#include "app/viewer/notatki/geo.h"

#include "engine/channels.h"
#include "engine/registrar.h"

#include <cmath>
#include <memory>

// With status ok, a missing coordinate prints as 0 with six decimals, and accuracy is rounded to
// whole metres, e.g. 4.6 gives " ±5 m". For error, an empty message prints as "?".
QString GeoFix::label() const
{
    switch (status) {
    case GeoStatus::ok: {
        QString t = QStringLiteral("GPS ") + QString::number(lat.value_or(0), 'f', 6) + QStringLiteral(", ") +
                    QString::number(lon.value_or(0), 'f', 6);
        if (accuracy)
            t += QStringLiteral(" ±") + QString::number(std::llround(*accuracy)) + QStringLiteral(" m");
        return t;
    }
    case GeoStatus::noPermission: return QStringLiteral("GPS: brak uprawnień");
    case GeoStatus::gpsOff: return QStringLiteral("GPS: wyłączony");
    case GeoStatus::noFix: return QStringLiteral("GPS: brak poprawki");
    case GeoStatus::unsupported: return QStringLiteral("GPS: nieobsługiwane");
    case GeoStatus::error:
        return QStringLiteral("GPS: błąd (") + (message.isEmpty() ? QStringLiteral("?") : message) + u')';
    }
    // Reached only for a status value outside the enum's named cases.
    return {};
}

namespace {

using engine::Value;

// Only double, int32 and int64 entries count as numbers. A missing key, another type, NaN or
// infinity all give nullopt.
std::optional<double> liczba(const Value& m, const char* k)
{
    const Value* v = m.find(QString::fromLatin1(k));
    if (!v || !(v->is<double>() || v->is<int32_t>() || v->is<int64_t>()))
        return std::nullopt;
    const double d = v->toDouble();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// NotImplemented becomes unsupported, which is what a build without the geo handler gets. Error
// keeps the message, or the error code when the message is empty.
GeoFix zOdpowiedzi(const engine::MethodResponse& r)
{
    GeoFix f;
    if (r.kind == engine::MethodResponse::Kind::NotImplemented) {
        f.status = GeoStatus::unsupported;
        return f;
    }
    if (r.kind == engine::MethodResponse::Kind::Error) {
        f.status = GeoStatus::error;
        f.message = r.message.isEmpty() ? r.code : r.message;
        return f;
    }
    // A non-map or empty map reply is reported as an error rather than as a fix with no fields.
    if (!r.value.is<engine::ValueMap>() || r.value.as<engine::ValueMap>().empty()) {
        f.status = GeoStatus::error;
        f.message = QStringLiteral("brak odpowiedzi");
        return f;
    }
    const QString status = r.value[QStringLiteral("status")].toString();
    // Any status string not listed, including an empty one, maps to error.
    f.status = status == QLatin1String("ok")              ? GeoStatus::ok
               : status == QLatin1String("no_permission") ? GeoStatus::noPermission
               : status == QLatin1String("gps_off")       ? GeoStatus::gpsOff
               : status == QLatin1String("no_fix")        ? GeoStatus::noFix
                                                          : GeoStatus::error;
    // Coordinates and the other fields are read whatever the status, so a non-ok fix may still
    // carry numbers; maPozycje() checks both.
    f.lat = liczba(r.value, "lat");
    f.lon = liczba(r.value, "lon");
    f.accuracy = liczba(r.value, "accuracy");
    f.ageS = liczba(r.value, "age_s");
    f.provider = r.value[QStringLiteral("provider")].toString();
    f.message = r.value[QStringLiteral("message")].toString();
    return f;
}

// Location permission through the permission handler: granted, or granted on request.
void uprawnienieLokalizacji(engine::Endpoint e, std::function<void(bool)> gotowe)
{
    // A failed call or any status other than 1 or 0 gives false; 1 counts as granted at once; 0
    // leads to a permission request.
    const engine::MethodChannel kanal(e, engine::pluginChannel(engine::PluginKind::PermissionHandler));
    kanal.invokeMethod(QStringLiteral("checkPermissionStatus"), Value("location"),
                       [e, gotowe](const engine::MethodResponse& r) {
                           if (!r.ok())
                               return gotowe(false);
                           const int64_t stan = r.value.toInt(-1);
                           if (stan == 1)
                               return gotowe(true);
                           if (stan != 0)
                               return gotowe(false);
                           // A new channel on the same endpoint is built here because the outer
                           // one is not captured by this callback.
                           const engine::MethodChannel k(e, engine::pluginChannel(engine::PluginKind::PermissionHandler));
                           k.invokeMethod(QStringLiteral("requestPermissions"), Value(engine::ValueList{Value("location")}),
                                          [gotowe](const engine::MethodResponse& odp) {
                                              // Granted only when the request succeeds and its
                                              // reply has a "location" entry equal to 1; a failed
                                              // call or a missing entry gives false.
                                              const Value* v = odp.ok() ? odp.value.find(QStringLiteral("location")) : nullptr;
                                              gotowe(v && v->toInt(-1) == 1);
                                          });
                       });
}

} // namespace

void GeoTag::tag(engine::Endpoint aplikacja, const QString& sciezkaZdjecia, const QString& nazwaPlanu,
                 const QString& folderPlanu, std::function<void(GeoFix)> gotowe)
{
    // The service gets a 6000 ms timeout and may accept a position up to 120000 ms old.
    const Value args(engine::ValueMap{
        {Value("path"), Value(sciezkaZdjecia)},
        {Value("timeoutMs"), Value(int32_t{6000})},
        {Value("allowStaleMs"), Value(int32_t{120000})},
        {Value("software"), Value("Kelvaro")},
        {Value("subject"), Value(folderPlanu)},
        {Value("comment"), Value(nazwaPlanu)},
    });
    // The attempt captures its own shared_ptr so the permission callback can run it again. Setting
    // *wywolaj to null after delivery breaks that cycle, so the closure can be freed.
    auto wywolaj = std::make_shared<std::function<void(bool)>>();
    *wywolaj = [aplikacja, args, gotowe, wywolaj](bool ponowne) {
        const engine::MethodChannel kanal(aplikacja, QString::fromLatin1(kKanalGeo));
        kanal.invokeMethod(QStringLiteral("tag"), args, [aplikacja, gotowe, wywolaj, ponowne](const engine::MethodResponse& r) {
            GeoFix f = zOdpowiedzi(r);
            // The retry passes ponowne = true, so a second noPermission is delivered as it is. At
            // most two "tag" calls are made, and gotowe is called once.
            if (f.status != GeoStatus::noPermission || ponowne) {
                gotowe(f);
                *wywolaj = nullptr;
                return;
            }
            uprawnienieLokalizacji(aplikacja, [f, gotowe, wywolaj](bool jest) {
                // The retry also needs *wywolaj still set; otherwise the first fix, with
                // noPermission, is delivered.
                if (jest && *wywolaj) {
                    (*wywolaj)(true);
                } else {
                    gotowe(f);
                    *wywolaj = nullptr;
                }
            });
        });
    };
    (*wywolaj)(false);
}
