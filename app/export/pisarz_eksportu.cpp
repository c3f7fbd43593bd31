/*
 * Queues export orders and runs them one at a time on worker threads, either when the session's
 * commit calls zapisz or, for a single order, through uruchomPoza. oczekujace_ and numery_ are
 * parallel deques kept in step, so an order's number sits at the same index as the order. nastepne
 * pops the front order, runs its praca on a worker, runs its potem on kontekst_'s thread, and then
 * recurses on the rest until the queue is empty, when it calls the completion.
 */
#include "app/export/pisarz_eksportu.h"

#include <QFuture>

#include <algorithm>
#include <QtConcurrent/QtConcurrentRun>

PisarzEksportu::PisarzEksportu() : kontekst_(std::make_unique<QObject>()) {}

PisarzEksportu::~PisarzEksportu() = default;

quint64 PisarzEksportu::zamow(ZamowienieEksportu z)
{
    oczekujace_.push_back(std::move(z));
    // Numbers start at 1 and only grow, so a number is never reused, even after its order has run.
    numery_.push_back(++ostatni_);
    return ostatni_;
}

bool PisarzEksportu::czeka(quint64 numer) const
{
    return std::find(numery_.begin(), numery_.end(), numer) != numery_.end();
}

QString PisarzEksportu::nazwa() const
{
    return QStringLiteral("eksport");
}

void PisarzEksportu::zapisz(std::shared_ptr<const MigawkaPlanu> migawka, std::function<void(std::optional<QString>)> gotowe)
{
    std::deque<ZamowienieEksportu> kolejka;
    // The swap takes every waiting order for this commit and leaves the writer empty for orders
    // placed while they run. The commit is then told there was no error, because each order
    // reports its own failures.
    kolejka.swap(oczekujace_);
    numery_.clear();
    nastepne(std::move(kolejka), std::move(migawka), [gotowe = std::move(gotowe)] { gotowe(std::nullopt); });
}

void PisarzEksportu::uruchomPoza(quint64 numer, std::shared_ptr<const MigawkaPlanu> migawka)
{
    const auto it = std::find(numery_.begin(), numery_.end(), numer);
    if (it == numery_.end() || !migawka)
        return;
    const auto i = it - numery_.begin();
    std::deque<ZamowienieEksportu> kolejka;
    kolejka.push_back(std::move(oczekujace_[static_cast<size_t>(i)]));
    oczekujace_.erase(oczekujace_.begin() + i);
    numery_.erase(it);
    nastepne(std::move(kolejka), std::move(migawka), [] {});
}

void PisarzEksportu::nastepne(std::deque<ZamowienieEksportu> kolejka, std::shared_ptr<const MigawkaPlanu> m,
                              std::function<void()> koniec)
{
    if (kolejka.empty()) {
        koniec();
        return;
    }
    auto z = std::make_shared<ZamowienieEksportu>(std::move(kolejka.front()));
    kolejka.pop_front();
    // One at a time: two exports at once would only compete for the same disk and cores.
    QtConcurrent::run([z, m] {
        // The work reports its own failures; nothing thrown may stop the chain.
        try {
            if (z->praca)
                z->praca(*m);
        } catch (...) {
        }
    }).then(kontekst_.get(), [this, z, m, kolejka = std::move(kolejka), koniec = std::move(koniec)]() mutable {
        if (z->potem)
            z->potem();
        nastepne(std::move(kolejka), std::move(m), std::move(koniec));
    });
}
