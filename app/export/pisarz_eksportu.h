#pragma once
// The hand-over exports as a writer on the plan session's commit chain. An export asked for runs
// in the next commit, after the plan JSON and the writers attached before this one (the notes
// workbook it embeds), from that commit's snapshot, on a worker thread. The chain waits for it,
// so no later commit rewrites the plan's files while it reads them, and closing the plan waits
// for it too.

#include "app/plan/sesja_planu.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>

struct ZamowienieEksportu {
    // On a worker, with the document as the commit saved it (or, see below, as it is in memory);
    // it reports its own failures through what it captures.
    std::function<void(const MigawkaPlanu&)> praca;
    // Afterwards on the thread that owns the writer (the UI thread).
    std::function<void()> potem;
};

class PisarzEksportu : public PisarzPlanu {
public:
    PisarzEksportu();
    ~PisarzEksportu() override;

    // Queued for the next commit; the caller then asks the session for one (`commit()`).
    // Returns the order's number.
    quint64 zamow(ZamowienieEksportu z);
    bool czeka(quint64 numer) const;
    // An order that its commit did not take because the commit stopped before its writers
    // (another device holds the plan, the save failed) runs now from `migawka`, outside the
    // chain, so a plan that cannot be saved can still be handed over as it is in memory.
    void uruchomPoza(quint64 numer, std::shared_ptr<const MigawkaPlanu> migawka);

    QString nazwa() const override;
    void zapisz(std::shared_ptr<const MigawkaPlanu> migawka, std::function<void(std::optional<QString> blad)> gotowe) override;

private:
    void nastepne(std::deque<ZamowienieEksportu> kolejka, std::shared_ptr<const MigawkaPlanu> m, std::function<void()> koniec);

    std::deque<ZamowienieEksportu> oczekujace_;
    std::deque<quint64> numery_;
    quint64 ostatni_ = 0;
    // Continuations of the workers run in this object's thread, and never after it is gone.
    std::unique_ptr<QObject> kontekst_;
};
