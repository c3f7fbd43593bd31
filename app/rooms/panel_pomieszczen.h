#pragma once
// The rooms panel's texts and its list: which rooms match the search and in what order.

#include "app/model/pomieszczenie.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The search as the panel keeps it: trimmed and lower-cased.
QString szukanePomieszczenie(const QString& wpisane);
// Matching rooms ordered by page, then by lower-cased description (plain code-unit order).
std::vector<const Pomieszczenie*> filtrujPomieszczenia(const QList<Pomieszczenie>& pomieszczenia, const QString& szukane);

// One matching row; computed once per room so that typing only filters.
struct WierszPomieszczenia {
    const Pomieszczenie* pokoj = nullptr;
    QString opisMaly;    // lower-cased description
    QString drugaLinia;  // "strona 3 · 5 wierzch. · pole 12.4 m²"
};
std::vector<WierszPomieszczenia> wierszePomieszczen(const QList<Pomieszczenie>& pomieszczenia, std::optional<double> skala);
// The rows that match, in the panel's order (the rows come in that order already).
std::vector<const WierszPomieszczenia*> pasujaceWiersze(const std::vector<WierszPomieszczenia>& wiersze, const QString& szukane);

// "pole 12.4 m²" (a decimal point: two decimals below 10), or "pole 1234 pt²" without a scale.
QString tekstPolaPanelu(double polePt2, std::optional<double> skala);
QString tytulPanelu(int pomieszczen);
// The text in place of the list, or "" when the list has rows.
QString pustaListaTekst(int pomieszczen, const QString& wpisane, int pasujacych);
QString podtytulObrysowWPdf(bool wlaczone);
QString podtytulPokazObrysy(bool wlaczone);
QString podtytulSiatki(bool wlaczona, bool jestSkala, const QString& podsumowanieSiatki);
