#pragma once
// The written text of each stroke kept from one save of a plan to the next. An edit changes one
// stroke while writing the numbers of all the others is most of a save, so an unchanged stroke
// is copied from here instead of being written again.

#include "app/model/rekordy.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class TekstyRysunkow {
public:
    // Appends the text Stroke::dopiszJson gives: kept when this stroke, field for field and bit
    // for bit, was written in the previous or this save; written and kept otherwise.
    void dopisz(const Stroke& s, std::string& out);
    // Room for a plan of that many strokes, made once before its first save.
    void rezerwuj(size_t rysunkow);
    // Ends a save: strokes not written in it are forgotten.
    void koniecZapisu();
    // Writes ahead the texts of strokes not kept yet (a worker, after a plan opens), a batch at
    // a time, so a save meanwhile waits for one batch at most. Takes the lock itself.
    void przygotuj(const QList<Stroke>& strokes);

    size_t rozmiar() const { return wpisy_.size(); }
    // Held by a save of the plan for its whole text.
    std::mutex& zamek() { return zamek_; }

private:
    struct Wpis {
        Stroke rysunek;
        std::string tekst;
        uint64_t zapis = 0;
    };
    std::unordered_map<int64_t, Wpis> wpisy_;
    uint64_t zapis_ = 1;
    std::mutex zamek_;
};

// The memory of a plan JSON file while its plan is open on screen; none otherwise (a plan
// saved from the command line or in a merge is written whole).
std::shared_ptr<TekstyRysunkow> tekstyRysunkowPlanu(const QString& plikJson);
// A plan opened on screen: its memory is made and filled on a pool thread, so that even the
// first save after an edit copies instead of writing every number.
void przygotujTekstyRysunkow(const QString& plikJson, const QList<Stroke>& strokes);
// The plan closed: its memory goes.
void zapomnijTekstyRysunkow(const QString& plikJson);
