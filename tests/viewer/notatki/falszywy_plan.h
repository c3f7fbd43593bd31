#pragma once
// A plan screen stand-in for the note dialogs: notes in memory, a counter, an attachments
// folder, and a record of commits and messages. Page 1 has one room covering x < 100.

#include "app/viewer/notatki/plan_notatek.h"

#include <QStringList>

class FalszywyPlan : public PlanNotatek {
public:
    explicit FalszywyPlan(QString folder) : folder_(std::move(folder)) {}

    const QList<Note>& notatki() const override { return notatki_; }
    // The list as a test sets it up.
    QList<Note>& notatki() { return notatki_; }
    int64_t licznikNotatek() const override { return licznik; }
    // Applied the way the session applies it, then committed.
    void wykonaj(std::unique_ptr<KomendaPlanu> k) override
    {
        naPlanie([&](OtwartyPlan& p) { k->wykonaj(p); });
        zatwierdz();
        historia.push_back(std::move(k));
    }
    void cofnijOstatnia() { naPlanie([this](OtwartyPlan& p) { historia.back()->cofnij(p); }); }
    void ponowOstatnia() { naPlanie([this](OtwartyPlan& p) { historia.back()->wykonaj(p); }); }
    QString folderZalacznikow() const override { return folder_; }
    QSet<QString> ukryteTypy() const override { return ukryte; }
    std::optional<Pomieszczenie> pomieszczenieW(int page, double x, double) const override
    {
        if (page == 1 && x < 100)
            return Pomieszczenie(7, 1, {0, 0, 100, 0, 100, 100, 0, 100}, QStringLiteral("0.05 Kuchnia"), 0x43A047);
        return std::nullopt;
    }
    void zatwierdz() override
    {
        if (bladZapisu)
            throw std::runtime_error("dysk pełny");
        ++zatwierdzenia;
    }
    void komunikat(const QString& t) override { komunikaty << t; }

    int64_t licznik = 0;
    QSet<QString> ukryte;
    int zatwierdzenia = 0;
    bool bladZapisu = false;
    QStringList komunikaty;
    std::vector<std::unique_ptr<KomendaPlanu>> historia;

private:
    template <typename F>
    void naPlanie(F f)
    {
        OtwartyPlan p;
        p.dane.notes = notatki_;
        p.dane.licznikNotatek = licznik;
        f(p);
        notatki_ = p.dane.notes;
        licznik = p.dane.licznikNotatek;
    }

    QList<Note> notatki_;
    QString folder_;
};
