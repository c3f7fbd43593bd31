/*
 * Implements PlanPisaka over an OtwartyPlan kept in a public field, so tests can read and change
 * the strokes, counter and scale directly. wykonaj applies each command at once and pushes it onto
 * historia, and cofnij undoes the newest command and pops it. dodaj bypasses the history entirely,
 * so strokes it adds cannot be undone through cofnij.
 */
#pragma once
// The pen's plan in memory: commands applied to an open plan as the session applies them,
// kept for undo, and the messages shown.

#include "app/viewer/pisak/pisak.h"

#include <QStringList>

#include <vector>

class FalszywyPlanPisaka : public PlanPisaka {
public:
    const QList<Stroke>& kreski() const override { return plan.dane.strokes; }
    int64_t licznikKresek() const override { return plan.dane.licznikRysunkow; }
    std::optional<double> skala() const override { return plan.dane.skalaPtNaMetr; }
    void wykonaj(std::unique_ptr<KomendaPlanu> k) override
    {
        k->wykonaj(plan);
        historia.push_back(std::move(k));
    }
    void komunikat(const QString& t) override { komunikaty << t; }
    void cofnij()
    {
        // Precondition: historia is not empty, since back() on an empty vector is undefined.
        historia.back()->cofnij(plan);
        historia.pop_back();
    }
    Stroke dodaj(int strona, std::vector<double> pts, QString nazwa = {})
    {
        Stroke s;
        // With the counter at 41, the stroke gets id 42 and the counter becomes 42, the same
        // numbering the pen uses for new strokes.
        s.id = plan.dane.licznikRysunkow + 1;
        s.page = strona;
        s.pts = std::move(pts);
        s.color = 0xFF1565C0;
        s.width = 0.7;
        s.nazwa = std::move(nazwa);
        plan.dane.strokes.append(s);
        plan.dane.licznikRysunkow = s.id;
        return s;
    }

    OtwartyPlan plan;
    std::vector<std::unique_ptr<KomendaPlanu>> historia;
    QStringList komunikaty;
};
