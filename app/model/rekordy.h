#pragma once
// The annotation records of a plan: notes (numbered pins) and strokes (ink and measured lines).

#include "app/model/json_dom.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// A record that cannot be read from its JSON form.
class BladRekordu : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Note {
    int64_t id = 0;
    int64_t nr = 0;
    int page = 1;
    double x = 0;
    double y = 0;
    QString text;
    std::optional<QString> photo;
    int64_t ts = 0;
    std::optional<int64_t> photoTs;
    std::optional<QString> audio;
    std::optional<int> audioMs;
    std::optional<QString> wideo;
    std::optional<int> icon;
    std::optional<int> rgb;
    std::optional<QString> oog;

    Json toJson() const;
    // The same text zapiszJson(toJson()) gives, without building the tree (saves of big plans).
    void dopiszJson(std::string& out) const;
    // Throws BladRekordu for a missing or mistyped required field.
    static Note fromJson(const Json& j);
    friend bool operator==(const Note&, const Note&) = default;
};

struct Stroke {
    int64_t id = 0;
    int page = 1;
    std::vector<double> pts;
    int64_t color = 0;
    double width = 1;
    QString nazwa;

    Json toJson() const;
    // The same text zapiszJson(toJson()) gives, without building the tree (saves of big plans).
    void dopiszJson(std::string& out) const;
    static Stroke fromJson(const Json& j);
    // The same rules with "pts" given apart when a reader took it as a list of numbers already
    // (then `j` holds no "pts").
    static Stroke zPol(const Json& j, const std::vector<double>* punkty);
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

// A text as a quoted JSON string, the way Json(text) is written.
void dopiszNapisJson(const QString& s, std::string& out);

// Helpers shared by the record readers: typed fields with the file's tolerance rules.
namespace pole {
// A number truncated toward zero into the int range (clamped at its ends).
int naInt(double d);
int64_t naInt64(double d);
const Json& wymagane(const Json& j, const char* klucz);
std::optional<QString> napisLubNull(const Json& j, const char* klucz);
std::optional<int64_t> calkowitaLubNull(const Json& j, const char* klucz);
std::optional<double> liczbaLubNull(const Json& j, const char* klucz);
std::vector<double> punkty(const Json& j, const char* klucz);
// A list of points as a JSON array of doubles.
void dopiszPunkty(const std::vector<double>& pts, std::string& out);
} // namespace pole
