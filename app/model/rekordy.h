#pragma once
// The annotation records of a plan: notes (numbered pins) and strokes (ink and measured lines).

#include "app/model/opis_rekordu.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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
    // The keys the record reads; a reader may leave every other member out of `j`.
    static std::span<const std::string_view> klucze();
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
    static std::span<const std::string_view> klucze();
    friend bool operator==(const Stroke&, const Stroke&) = default;
};
