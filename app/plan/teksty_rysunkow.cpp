/*
 * Keeps the JSON text of each stroke of an open plan between saves, keyed by stroke id, so a save
 * copies unchanged strokes instead of writing their numbers again. A save calls dopisz for each
 * stroke while holding zamek(), then koniecZapisu forgets strokes that save did not write and
 * moves the save counter on. przygotuj fills the memory ahead on a pool thread, a batch under the
 * lock at a time. A process-wide map, behind its own mutex, gives every caller the same memory for
 * a plan JSON path.
 */
#include "app/plan/teksty_rysunkow.h"

#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Bit for bit, so -0.0 and 0.0 (written differently) never share a text.
bool tenSam(const Stroke& a, const Stroke& b)
{
    return a.id == b.id && a.page == b.page && a.color == b.color &&
           std::memcmp(&a.width, &b.width, sizeof a.width) == 0 && a.pts.size() == b.pts.size() &&
           (a.pts.empty() || std::memcmp(a.pts.data(), b.pts.data(), a.pts.size() * sizeof(double)) == 0) &&
           a.nazwa == b.nazwa;
}

} // namespace

void TekstyRysunkow::dopisz(const Stroke& s, std::string& out)
{
    auto it = wpisy_.find(s.id);
    if (it == wpisy_.end() || !tenSam(it->second.rysunek, s)) {
        // Kept only once whole: a number JSON cannot hold throws first (and fails the save).
        const size_t od = out.size();
        s.dopiszJson(out);
        // Stamped with the current save number so koniecZapisu keeps it; insert_or_assign replaces
        // a stale text kept under the same id.
        it = wpisy_.insert_or_assign(s.id, Wpis{s, out.substr(od), zapis_}).first;
        return;
    }
    // A reused text is restamped as well: a text written in save 4 and copied in save 5 survives
    // the end of save 5.
    it->second.zapis = zapis_;
    out += it->second.tekst;
}

void TekstyRysunkow::rezerwuj(size_t rysunkow)
{
    wpisy_.reserve(rysunkow);
}

void TekstyRysunkow::koniecZapisu()
{
    // An older stamp means this save did not write that stroke (it was deleted, for example), so
    // its text goes; the next save then stamps with the new number.
    std::erase_if(wpisy_, [this](const auto& para) { return para.second.zapis != zapis_; });
    ++zapis_;
}

void TekstyRysunkow::przygotuj(const QList<Stroke>& strokes)
{
    constexpr qsizetype kPartia = 256;
    std::vector<std::pair<qsizetype, std::string>> teksty;
    // 600 strokes give the batches 0–255, 256–511 and 512–599; each batch is written without the
    // lock, which is taken only to insert its texts.
    for (qsizetype od = 0; od < strokes.size(); od += kPartia) {
        const qsizetype doKonca = std::min(strokes.size(), od + kPartia);
        teksty.clear();
        for (qsizetype i = od; i < doKonca; ++i) {
            std::string t;
            try {
                strokes[i].dopiszJson(t);
            } catch (const std::exception&) {
                continue;  // a save will refuse it in its turn
            }
            teksty.emplace_back(i, std::move(t));
        }
        const std::lock_guard blokada(zamek_);
        for (auto& [i, t] : teksty) {
            const Stroke& s = strokes[i];
            auto it = wpisy_.find(s.id);
            // A stroke a save has kept meanwhile stays: it may be newer than this copy.
            if (it == wpisy_.end())
                wpisy_.emplace(s.id, Wpis{s, std::move(t), zapis_});
        }
    }
}

namespace {

// The plans open on screen, each with its memory.
struct Plany {
    std::mutex zamek;
    std::unordered_map<QString, std::shared_ptr<TekstyRysunkow>> otwarte;
};

Plany& plany()
{
    static Plany p;
    return p;
}

} // namespace

std::shared_ptr<TekstyRysunkow> tekstyRysunkowPlanu(const QString& plikJson)
{
    Plany& p = plany();
    const std::lock_guard blokada(p.zamek);
    const auto it = p.otwarte.find(plikJson);
    return it == p.otwarte.end() ? nullptr : it->second;
}

void zapomnijTekstyRysunkow(const QString& plikJson)
{
    Plany& p = plany();
    const std::lock_guard blokada(p.zamek);
    p.otwarte.erase(plikJson);
}

void przygotujTekstyRysunkow(const QString& plikJson, const QList<Stroke>& strokes)
{
    std::shared_ptr<TekstyRysunkow> teksty;
    {
        Plany& p = plany();
        const std::lock_guard blokada(p.zamek);
        // operator[] makes an empty pointer for a path not yet open; a second call for the same
        // path reuses its memory.
        auto& t = p.otwarte[plikJson];
        if (!t)
            t = std::make_shared<TekstyRysunkow>();
        teksty = t;
    }
    // The worker holds its own shared_ptr, so the memory lives until it is done even when
    // zapomnijTekstyRysunkow removes it from the map first.
    if (!strokes.isEmpty())
        QThreadPool::globalInstance()->start([teksty, strokes] { teksty->przygotuj(strokes); });
}
