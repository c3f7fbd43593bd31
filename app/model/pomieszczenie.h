#pragma once
// A room outline of a plan: the record and its JSON form (its geometry is in pomieszczenia.h).

#include "app/model/opis_rekordu.h"
#include "app/model/pomieszczenia.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

constexpr int kKolorPomieszczeniaDomyslny = 0x1565C0;

struct Pomieszczenie {
    int64_t id = 0;
    int page = 1;
    std::vector<double> pts;
    QString oznaczenie;
    int rgb = kKolorPomieszczeniaDomyslny;
    int64_t ts = 0;
    ParametryPomieszczenia parametry;

    Pomieszczenie() = default;
    // A missing ts takes the id.
    Pomieszczenie(int64_t id, int page, std::vector<double> pts, QString oznaczenie, int rgb,
                  std::optional<int64_t> ts = std::nullopt,
                  std::optional<ParametryPomieszczenia> parametry = std::nullopt);

    int liczbaWierzcholkow() const { return static_cast<int>(pts.size() / 2); }
    // The designation trimmed, or "pomieszczenie #<id>" when it is empty.
    QString opis() const;

    Json toJson() const;
    // The same text zapiszJson(toJson()) gives, without building the tree.
    void dopiszJson(std::string& out) const;
    // Throws BladRekordu for a missing page or a non-numeric coordinate.
    static Pomieszczenie fromJson(const Json& j);
    // The same rules with "pts" given apart, as Stroke::zPol takes it.
    static Pomieszczenie zPol(const Json& j, const std::vector<double>* punkty);
    static std::span<const std::string_view> klucze();
    friend bool operator==(const Pomieszczenie&, const Pomieszczenie&) = default;
};
