#include "app/plan/teksty_rysunkow.h"

#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <deque>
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
        it = wpisy_.insert_or_assign(s.id, Wpis{s, out.substr(od), zapis_}).first;
        return;
    }
    it->second.zapis = zapis_;
    out += it->second.tekst;
}

void TekstyRysunkow::koniecZapisu()
{
    std::erase_if(wpisy_, [this](const auto& para) { return para.second.zapis != zapis_; });
    ++zapis_;
}

void TekstyRysunkow::przygotuj(const QList<Stroke>& strokes)
{
    constexpr qsizetype kPartia = 256;
    std::vector<std::pair<qsizetype, std::string>> teksty;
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

// A plan on screen, and now and then a second one (a merge, a check from the plan list).
constexpr size_t kPlanow = 2;

struct Plany {
    std::mutex zamek;
    std::deque<std::pair<QString, std::shared_ptr<TekstyRysunkow>>> lista;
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
    auto it = std::find_if(p.lista.begin(), p.lista.end(), [&](const auto& e) { return e.first == plikJson; });
    std::shared_ptr<TekstyRysunkow> t;
    if (it != p.lista.end()) {
        t = it->second;
        p.lista.erase(it);
    } else {
        t = std::make_shared<TekstyRysunkow>();
    }
    p.lista.emplace_front(plikJson, t);
    if (p.lista.size() > kPlanow)
        p.lista.pop_back();
    return t;
}

void zapomnijTekstyRysunkow(const QString& plikJson)
{
    Plany& p = plany();
    const std::lock_guard blokada(p.zamek);
    std::erase_if(p.lista, [&](const auto& e) { return e.first == plikJson; });
}

void przygotujTekstyRysunkow(const QString& plikJson, const QList<Stroke>& strokes)
{
    if (strokes.isEmpty())
        return;
    QThreadPool::globalInstance()->start(
        [teksty = tekstyRysunkowPlanu(plikJson), strokes] { teksty->przygotuj(strokes); });
}
