// The import flow on a real widget tree, headless: layer choice, summary, the scale checkbox and
// the one edit handed to the plan; the "no rooms" dialog with another file.
#include "app/drawing/import_ekran.h"

#include "rysunek_obcy.h"
#include "tests/support/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro::drawing;
using namespace kelvaro::drawing::testy;

namespace {

// Writes the bytes and returns the same path, so it can be used inline. A failed open is recorded
// as a test failure, but the path is still returned.
QString zapisz(const QString& sciezka, const QByteArray& dane)
{
    QFile f(sciezka);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dane);
    return sciezka;
}

// The open dialog with this title (as far as it starts with it), waiting for the worker.
QDialog* dialog(QWidget& okno, const QString& tytul)
{
    // Polls for up to 20 s for a visible dialog whose title starts with tytul, and returns null on
    // timeout so callers can assert on it. If several dialogs match, the last one found wins.
    QDialog* d = nullptr;
    [[maybe_unused]] const bool jest = QTest::qWaitFor(
        [&] {
            for (QDialog* k : okno.findChildren<QDialog*>())
                if (k->isVisible() && k->windowTitle().startsWith(tytul))
                    d = k;
            return d != nullptr;
        },
        20000);
    return d;
}

// Returns the first push button whose text starts with tekst. The prefix match lets "Importuj"
// find the button whatever count follows.
QPushButton* przycisk(QDialog* d, const QString& tekst)
{
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text().startsWith(tekst))
            return b;
    return nullptr;
}

struct Plan {
    QList<Pomieszczenie> pomieszczenia;
    // licznik is the last id used. Imported rooms are numbered from licznik + 1, so from 5 here.
    int64_t licznik = 4;
    std::optional<double> skala = 30.0; // set by hand, differs from the drawing's 1:50
    // Counts calls to dodaj, so each completed import should add exactly one edit.
    int edycji = 0;
    QStringList komunikaty;
};

// inny is the file returned when the flow asks for another one; it is empty by default.
KontekstImportu kontekst(Plan& p, const QString& pdf, std::optional<QString> inny = std::nullopt)
{
    KontekstImportu k;
    k.pdfPath = pdf;
    // The lambdas capture p by reference, so p must outlive the screen that uses this context.
    k.pomieszczenia = [&p] { return p.pomieszczenia; };
    k.licznik = [&p] { return p.licznik; };
    k.skala = [&p] { return p.skala; };
    k.dodaj = [&p](std::vector<Pomieszczenie> nowe, std::optional<double> skala) {
        ++p.edycji;
        for (auto& r : nowe)
            p.pomieszczenia.append(r);
        // The counter follows the id of the last room added.
        p.licznik = p.pomieszczenia.last().id;
        // The scale is overwritten with whatever the import passes, so keeping the plan's scale
        // means passing it back unchanged.
        p.skala = skala;
    };
    k.wybierzPlik = [inny](QWidget*) { return inny; };
    k.komunikat = [&p](const QString& t) { p.komunikaty << t; };
    return k;
}

TEST(ImportEkran, warstwyPodsumowanieIJednaEdycja)
{
    ensureQtApp();
    QTemporaryDir dir;
    const QString pdf = zapisz(dir.filePath(QStringLiteral("rzut.pdf")), rysunekObcy({}));
    QWidget okno;
    okno.show();
    Plan p;
    ImportPomieszczenEkran ekran(&okno, kontekst(p, pdf));

    // The flow runs twice on the same screen: first keeping the plan's scale, then taking the
    // drawing's.
    for (bool uzyjSkali : {false, true}) {
        SCOPED_TRACE(uzyjSkali);
        ekran.pomieszczenieImport();
        ekran.pomieszczenieImport(); // a second press while the flow runs is ignored
        QDialog* warstwy = dialog(okno, QStringLiteral("Warstwy w „rzut.pdf”"));
        ASSERT_NE(warstwy, nullptr);
        auto* obrys = warstwy->findChild<QComboBox*>(QStringLiteral("warstwaObrysu"));
        ASSERT_NE(obrys, nullptr);
        // The outline layer is preselected by name, and the "recognise by name" entry comes first
        // in the list.
        EXPECT_EQ(obrys->currentText(), QStringLiteral("el__arch_pomieszczenia_obszar"));
        EXPECT_EQ(obrys->itemText(0), QStringLiteral("(rozpoznaj po nazwie)"));
        EXPECT_EQ(warstwy->findChild<QLabel*>(QStringLiteral("liczbaWarstw"))->text(), QStringLiteral("W PDF-ie jest 4 warstw"));
        przycisk(warstwy, QStringLiteral("Czytaj obrysy"))->click();

        QDialog* podsumowanie = dialog(okno, QStringLiteral("Import pomieszczeń — rzut.pdf"));
        ASSERT_NE(podsumowanie, nullptr);
        auto* zamiana = podsumowanie->findChild<QCheckBox*>(QStringLiteral("skalaRysunku"));
        ASSERT_NE(zamiana, nullptr) << "the plan's 30 pt/m differs from the drawing's 1:50";
        EXPECT_EQ(zamiana->text(), QStringLiteral("Użyj skali rysunku (1:50) zamiast obecnej (1:94)"));
        EXPECT_FALSE(zamiana->isChecked());
        zamiana->setChecked(uzyjSkali);
        QPushButton* importuj = przycisk(podsumowanie, QStringLiteral("Importuj 3"));
        ASSERT_NE(importuj, nullptr);
        importuj->click();
        // trwa() turns false once the flow ends. The next loop turn needs that, because a press
        // during the flow is ignored.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ekran.trwa(); }, 5000));
    }
    // Two imports make two edits.
    EXPECT_EQ(p.edycji, 2);
    ASSERT_EQ(p.pomieszczenia.size(), 6);
    EXPECT_EQ(p.pomieszczenia[0].id, 5); // numbered on from the plan's counter
    // Each import adds three rooms: ids 5–7, then 8–10.
    EXPECT_EQ(p.pomieszczenia[5].id, 10);
    EXPECT_EQ(p.pomieszczenia[0].oznaczenie, QStringLiteral("0.01 Hol"));
    ASSERT_TRUE(p.skala.has_value());
    EXPECT_NEAR(*p.skala, 2834.645 / 50, 1e-9); // replaced only the second time, when asked
    EXPECT_EQ(p.komunikaty.back(), QStringLiteral("Zaimportowano 3 obrysy z „rzut.pdf”"));
    // The chosen outline layer is remembered for the next import.
    EXPECT_EQ(ekran.zapamietaneWarstwy().first, QStringLiteral("el__arch_pomieszczenia_obszar"));
}

TEST(ImportEkran, anulowaniePodsumowaniaNieZmieniaPlanu)
{
    ensureQtApp();
    QTemporaryDir dir;
    const QString pdf = zapisz(dir.filePath(QStringLiteral("rzut.pdf")), rysunekObcy({}));
    QWidget okno;
    okno.show();
    Plan p;
    ImportPomieszczenEkran ekran(&okno, kontekst(p, pdf));
    ekran.pomieszczenieImport();
    QDialog* warstwy = dialog(okno, QStringLiteral("Warstwy w"));
    ASSERT_NE(warstwy, nullptr);
    przycisk(warstwy, QStringLiteral("Czytaj obrysy"))->click();
    QDialog* podsumowanie = dialog(okno, QStringLiteral("Import pomieszczeń — "));
    ASSERT_NE(podsumowanie, nullptr);
    przycisk(podsumowanie, QStringLiteral("Anuluj"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ekran.trwa(); }, 5000));
    // The drawing's scale is not taken on reading: cancelling leaves the plan as it was.
    EXPECT_EQ(p.edycji, 0);
    EXPECT_EQ(p.skala, 30.0);
}

TEST(ImportEkran, brakPomieszczenIInnyPlik)
{
    ensureQtApp();
    QTemporaryDir dir;
    // A minimal PDF with no layers, which leads to the "no rooms" dialog.
    const QString plan = zapisz(dir.filePath(QStringLiteral("plan.pdf")), "%PDF-1.4\n1 0 obj<<>>endobj\n%%EOF\n");
    const QString rys = zapisz(dir.filePath(QStringLiteral("rysunek.pdf")), rysunekObcy({}));
    QWidget okno;
    okno.show();
    Plan p;
    // A plan without a scale: the summary offers no checkbox and the drawing's scale is taken.
    p.skala.reset();
    ImportPomieszczenEkran ekran(&okno, kontekst(p, plan, rys));
    ekran.pomieszczenieImport();
    QDialog* brak = dialog(okno, QStringLiteral("Brak pomieszczeń w tym PDF-ie"));
    ASSERT_NE(brak, nullptr);
    EXPECT_EQ(brak->findChild<QLabel*>(QStringLiteral("tekstBraku"))->text(),
              QStringLiteral("plan.pdf:\n• PDF nie ma warstw (skan albo wydruk „spłaszczony”) — nie ma czego zaimportować\n"
                             "• Nie znaleziono skali (warstwa __xref_00 bez podziałki i bez tabelki 1:NN) — pomieszczenia "
                             "da się dodać, ale bez pól w m²\n"
                             "• Na warstwie obrysów nie ma zamkniętych figur — brak czego importować\n\n"
                             "Wybrać inny plik PDF z warstwami pomieszczeń?"));
    // Choosing another file goes through wybierzPlik from the context, which returns rysunek.pdf.
    przycisk(brak, QStringLiteral("Wybierz plik"))->click();
    QDialog* warstwy = dialog(okno, QStringLiteral("Warstwy w „rysunek.pdf”"));
    ASSERT_NE(warstwy, nullptr);
    przycisk(warstwy, QStringLiteral("Czytaj obrysy"))->click();
    QDialog* podsumowanie = dialog(okno, QStringLiteral("Import pomieszczeń — rysunek.pdf"));
    ASSERT_NE(podsumowanie, nullptr);
    EXPECT_EQ(podsumowanie->findChild<QCheckBox*>(QStringLiteral("skalaRysunku")), nullptr); // no plan scale
    przycisk(podsumowanie, QStringLiteral("Importuj"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ekran.trwa(); }, 5000));
    EXPECT_EQ(p.pomieszczenia.size(), 3);
    ASSERT_TRUE(p.skala.has_value()); // a plan without a scale takes the drawing's
    EXPECT_NEAR(*p.skala, 2834.645 / 50, 1e-9);
}

TEST(ImportEkran, filtrWarstwIWyborPoczatkowy)
{
    std::vector<WarstwaRysunku> w;
    for (const char* n : {"A-WALL", "el__pomieszczenia_obszar", "Opisy", "pomieszczenia_numer"})
        w.push_back({QString::fromUtf8(n), 1, 0});
    // The filter ignores case and surrounding spaces, so " POM " matches the names containing
    // "pomieszczenia". "A-WALL" does not match but is kept because it is the current choice.
    EXPECT_EQ(warstwyPoFiltrze(w, QStringLiteral(" POM "), QStringLiteral("A-WALL")),
              (std::vector<QString>{"A-WALL", "el__pomieszczenia_obszar", "pomieszczenia_numer"}));
    // A remembered name is used when that layer exists. "Opisy" becomes the outline layer, while
    // the missing "Brak" gives way to a layer picked by name.
    EXPECT_EQ(poczatkowyWybor(w, {QStringLiteral("Opisy"), QStringLiteral("Brak")}),
              (WyborWarstw{QStringLiteral("Opisy"), QStringLiteral("pomieszczenia_numer")}));
    // With nothing remembered, both layers are picked by name.
    EXPECT_EQ(poczatkowyWybor(w, {}), (WyborWarstw{QStringLiteral("el__pomieszczenia_obszar"),
                                                    QStringLiteral("pomieszczenia_numer")}));
}

} // namespace
