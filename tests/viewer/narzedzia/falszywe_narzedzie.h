/*
 * A test double for NarzedziePlanu that logs what reaches it and answers from settings a test can
 * change. The input overrides append to the public logs (zdarzenia, klawisze, otrzymane, tryby)
 * and answer from the public settings (bierze, klawiszeBrane, przesuwanie, skutki). A test sets
 * these up, drives a host or a view, then reads the logs. Its single layer is the nested Kwadrat,
 * which is offered only for the page in kwadrat.strona.
 */
#pragma once
// A tool made for the tests: it records what reaches it, takes what it is told to take and
// paints a square at a stored point on one page.

#include "app/viewer/narzedzia/host_narzedzi.h"

#include <QColor>
#include <QKeyEvent>
#include <QPainter>

#include <set>
#include <utility>

class FalszyweNarzedzie : public NarzedziePlanu {
public:
    explicit FalszyweNarzedzie(int priorytet = PriorytetNarzedzia::Pisak, QString nazwa = {})
        : priorytet_(priorytet), nazwa_(std::move(nazwa))
    {
    }

    int priorytet() const override { return priorytet_; }
    bool zdarzenie(const ZdarzenieStrony& z) override
    {
        zdarzenia.push_back(z);
        // The event is logged whether or not it is taken, so a test can tell an event that was
        // seen from one that was taken. It counts as taken only when its kind is in bierze.
        return bierze.count(z.rodzaj) > 0;
    }
    bool klawisz(const QKeyEvent& e) override
    {
        klawisze.push_back(e.key());
        // Works like zdarzenie for keys: every key code is logged, and only codes in klawiszeBrane
        // are reported as taken.
        return klawiszeBrane.count(e.key()) > 0;
    }
    bool anuluj() override
    {
        ++anulowania;
        // Returns whether something was in progress before clearing it, so a host asking tools in
        // turn can tell whether anything was dropped. anulowania counts every call, including
        // calls that drop nothing.
        const bool bylo = wToku;
        wToku = false;
        return bylo;
    }
    bool pozwalaPrzesuwac() const override { return przesuwanie; }
    QVector<WarstwaNarzedzia> warstwy(int strona) override
    {
        // With the default strona of 1, only page 1 gets the square. Every other page gets an
        // empty list.
        if (strona != kwadrat.strona)
            return {};
        // miejsce is read on each call, so a test may change the layer's place after registering
        // the tool.
        return {{miejsce, &kwadrat}};
    }
    QVector<Skutek> obslugiwaneSkutki() const override { return skutki; }
    void skutek(Skutek s, const SkutkiPrzelaczenia&) override { otrzymane.push_back(s); }
    void trybyZmienione(const TrybyWidoku& t) override { tryby.push_back(t); }

    QVector<RodzajZdarzenia> rodzaje() const
    {
        QVector<RodzajZdarzenia> w;
        for (const ZdarzenieStrony& z : zdarzenia)
            w.push_back(z.rodzaj);
        return w;
    }
    // Lets a test trigger the inherited odswiez() from the tool's side.
    void popros() { odswiez(); }
    const QString& nazwa() const { return nazwa_; }

    // A filled square of 8 px around a stored point; records the pages it was painted on.
    struct Kwadrat : WarstwaStrony {
        int strona = 1;
        QPointF punkt;
        QColor kolor = Qt::red;
        QVector<int> malowane;
        // An optional shared log. When it is set, each paint appends nazwa, so several tools
        // writing to one log show their painting order.
        QVector<QString>* dziennik = nullptr;
        QString nazwa;
        void rysuj(QPainter& p, int s, const UkladStrony& u) override
        {
            malowane.push_back(s);
            if (dziennik)
                dziennik->push_back(nazwa);
            // Centres the 8×8 square on the point as the page layout maps it to screen. A point
            // mapped to (100, 50) fills from (96, 46) to (104, 54).
            p.fillRect(QRectF(u.naEkran(punkt) - QPointF(4, 4), QSizeF(8, 8)), kolor);
        }
    } kwadrat;

    std::set<RodzajZdarzenia> bierze;
    std::set<int> klawiszeBrane;
    bool przesuwanie = true;
    bool wToku = false;
    int miejsce = MiejsceWarstwy::InneNarzedzia;
    QVector<Skutek> skutki;

    QVector<ZdarzenieStrony> zdarzenia;
    QVector<int> klawisze;
    int anulowania = 0;
    QVector<Skutek> otrzymane;
    QVector<TrybyWidoku> tryby;

private:
    int priorytet_;
    QString nazwa_;
};
