#pragma once
// The tools registered with one page view: offers each page event to them by priority, keeps
// a pressed gesture with the tool that took it, collects their layers in stacking order and
// carries the mode switch's steps to the tools that handle them.

#include "app/viewer/narzedzia/narzedzie_planu.h"

#include <functional>

class HostNarzedzi {
public:
    HostNarzedzi() = default;
    ~HostNarzedzi();
    HostNarzedzi(const HostNarzedzi&) = delete;
    HostNarzedzi& operator=(const HostNarzedzi&) = delete;

    // The tool is not owned; it leaves the host by itself when destroyed. Among equal
    // priorities the one added first answers first.
    void dodaj(NarzedziePlanu* n);
    void usun(NarzedziePlanu* n);
    const QVector<NarzedziePlanu*>& narzedzia() const { return narzedzia_; }

    // A press goes down the priority order until a tool takes it; that tool then owns the
    // gesture: its moves, release and cancel go to it alone. Without an owner a move or a cancel
    // goes to nobody (the view pans) and a release goes down the order like a tap, a long
    // press, a secondary click or a hover. A tool that takes a long press owns the rest of
    // that gesture. True when a tool took the event.
    bool zdarzenie(const ZdarzenieStrony& z);
    bool klawisz(const QKeyEvent& e);
    // Cancels the gesture in progress and then asks each tool in priority order to drop
    // what it is doing, until one had something to drop.
    bool anuluj();
    // True while a tool holds the pressed gesture.
    bool gestZajety() const { return wlasciciel_ != nullptr; }
    bool przesuwanieDozwolone() const;

    // The layers of every tool on page `strona`, bottom first.
    QVector<WarstwaStrony*> warstwy(int strona) const;

    // After a mode switch: each set step to the tools that name it, then the modes to all.
    void przelaczono(const SkutkiPrzelaczenia& s, const TrybyWidoku& t);

    // What a tool's request for a repaint does (the view's update).
    void ustawOdswiezanie(std::function<void()> f) { odswiez_ = std::move(f); }
    void odswiez() const
    {
        if (odswiez_)
            odswiez_();
    }

private:
    QVector<NarzedziePlanu*> narzedzia_;  // sorted by priority, highest first
    NarzedziePlanu* wlasciciel_ = nullptr;
    std::function<void()> odswiez_;
};
