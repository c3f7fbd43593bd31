/*
 * Checks the rooms panel's pure helpers without a window. They filter and order rooms by the typed
 * search and format the panel's texts: the area with or without a scale, the title, the empty-list
 * message, a row's second line and the switches' subtitles.
 */
#include "app/rooms/panel_pomieszczen.h"

#include <gtest/gtest.h>

namespace {

// Turns the filter's result into ids so that both membership and order are compared.
QList<int64_t> ids(const std::vector<const Pomieszczenie*>& w)
{
    QList<int64_t> l;
    for (const Pomieszczenie* p : w)
        l << p->id;
    return l;
}

TEST(PanelPomieszczen, SearchByDesignationOrPageInPageThenNameOrder)
{
    const std::vector<double> t{0, 0, 10, 0, 10, 10};
    QList<Pomieszczenie> l;
    l << Pomieszczenie(1, 13, t, QStringLiteral("Biuro"), 0) << Pomieszczenie(2, 3, t, QStringLiteral("kuchnia"), 0)
      << Pomieszczenie(3, 1, t, QStringLiteral("Łazienka 3"), 0) << Pomieszczenie(4, 10, t, QStringLiteral("Hol"), 0)
      << Pomieszczenie(5, 3, t, QStringLiteral("Antresola"), 0) << Pomieszczenie(6, 2, t, QString(), 0)
      << Pomieszczenie(7, 30, t, QStringLiteral("Zzz"), 0) << Pomieszczenie(8, 19, t, QStringLiteral("x"), 0);
    struct Przypadek {
        const char* wpisane;
        QList<int64_t> oczekiwane;
    };
    // The empty query lists every room ordered by page, then case-insensitively by name. That
    // gives page 1 (3), 2 (6), 3 (Antresola 5 before kuchnia 2), 10, 13, 19, 30. "3" matches the
    // name "Łazienka 3" and pages 3, 13 and 30, and "str. 1" matches pages 1, 10, 13 and 19.
    const Przypadek przypadki[] = {
        {"", {3, 6, 5, 2, 4, 1, 8, 7}},
        {"3", {3, 5, 2, 1, 7}},
        {"str. 1", {3, 4, 1, 8}},
        {"  KUCH ", {2}},
        {"#6", {6}},
        {"łazienka", {3}},
        {"nic takiego", {}},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(ids(filtrujPomieszczenia(l, szukanePomieszczenie(QString::fromUtf8(p.wpisane)))), p.oczekiwane) << p.wpisane;
}

TEST(PanelPomieszczen, Texts)
{
    // 10000 pt² at 28.3465 pt a metre is 12.445 m², shown with three significant digits as "12.4".
    // Likewise 5000 pt² gives 6.2226, shown as "6.22".
    EXPECT_EQ(tekstPolaPanelu(10000, 28.3465), QStringLiteral("pole 12.4 m²"));
    EXPECT_EQ(tekstPolaPanelu(5000, 28.3465), QStringLiteral("pole 6.22 m²"));
    EXPECT_EQ(tekstPolaPanelu(1234.4, std::nullopt), QStringLiteral("pole 1234 pt²"));
    // A zero scale falls back to pt², like a missing one.
    EXPECT_EQ(tekstPolaPanelu(1234.4, 0.0), QStringLiteral("pole 1234 pt²"));
    EXPECT_EQ(tytulPanelu(0), QStringLiteral("Pomieszczenia"));
    EXPECT_EQ(tytulPanelu(4), QStringLiteral("Pomieszczenia (4)"));
    EXPECT_EQ(pustaListaTekst(0, QString(), 0),
              QStringLiteral("Brak obrysów.\nWłącz obrysy w pasku narzędzi i dotykaj narożników albo zaimportuj je z warstw PDF-a."));
    // The query is quoted as typed, spaces included.
    EXPECT_EQ(pustaListaTekst(3, QStringLiteral(" Kuch  "), 0), QStringLiteral("Nic nie pasuje do „ Kuch  ”"));
    // With at least one match there is no empty-list text.
    EXPECT_EQ(pustaListaTekst(3, QStringLiteral("k"), 1), QString());
    // The pentagon is a 100 x 100 square plus a triangle with a 100 base and height 20, so 10000 +
    // 1000 = 11000 pt².
    const QList<Pomieszczenie> l{Pomieszczenie(1, 2, {0, 0, 100, 0, 100, 100, 50, 120, 0, 100}, QStringLiteral("A"), 0)};
    EXPECT_EQ(wierszePomieszczen(l, std::nullopt)[0].drugaLinia, QStringLiteral("strona 2 · 5 wierzch. · pole 11000 pt²"));
    EXPECT_EQ(podtytulSiatki(false, false, {}), QStringLiteral("wymaga skali planu"));
    EXPECT_EQ(podtytulSiatki(false, true, {}), QStringLiteral("krzyżyki do klikania punktów pomiarowych"));
    EXPECT_EQ(podtytulObrysowWPdf(false), QStringLiteral("zostają tylko w aplikacji"));
    EXPECT_EQ(podtytulPokazObrysy(false), QStringLiteral("plan czysty — dane i PDF bez zmian"));
}

} // namespace
