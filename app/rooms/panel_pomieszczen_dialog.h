#pragma once
// The rooms panel: every room of the plan in a searchable list, the entry points to import,
// export and scale, and the switches for outlines on screen, in the PDF and the light grid.

#include "app/rooms/panel_pomieszczen.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QCheckBox;
class ModelPomieszczen;

// What the panel shows and what its controls do; an action left empty shows its control
// disabled (features that come with later work).
struct ZrodloPanelu {
    std::function<const QList<Pomieszczenie>&()> pomieszczenia;
    std::function<std::optional<double>()> skala;
    std::function<std::optional<int64_t>()> podswietlone;
    std::function<void(int64_t)> podswietl;
    std::function<void(int64_t)> otworzDialog;
    // The room menu at a global point; `poZmianie` runs after any entry but "pokaż".
    std::function<void(int64_t, QPoint, std::function<void()> poZmianie)> menu;
    std::function<void(int64_t)> pokaz;
    std::function<void()> importPdf, wczytajJson, zapiszJson, skaluj;
    std::function<QString()> skalaTekst;
    std::function<bool()> obrysyWidoczne;
    std::function<void(bool)> obrysyPrzelacz;
    std::function<bool()> wPdf;
    std::function<void()> przelaczWPdf;
    std::function<bool()> siatka;
    std::function<void(bool)> siatkaPrzelacz;
    std::function<QString()> podsumowanieSiatki;
};

class PanelPomieszczen : public QDialog {
    Q_OBJECT
public:
    explicit PanelPomieszczen(ZrodloPanelu zrodlo, QWidget* rodzic = nullptr);
    ~PanelPomieszczen() override;

    // Reads everything anew (rooms, highlight, switches); the search stays.
    void odswiez();

    QLineEdit* szukaj() const { return szukaj_; }
    QListView* lista() const { return lista_; }
    QLabel* pusto() const { return pusto_; }
    QLabel* tytul() const { return tytul_; }
    QCheckBox* przelacznikPdf() const { return wPdf_; }
    QCheckBox* przelacznikObrysow() const { return obrysy_; }
    QCheckBox* przelacznikSiatki() const { return siatka_; }
    // The room of a visible row, and where its "Pokaż na planie" button lies.
    int64_t idWiersza(int wiersz) const;
    QRect przyciskPokaz(int wiersz) const;
    int wierszy() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void filtruj();
    void poWyborze(std::function<void()> akcja);

    ZrodloPanelu z_;
    std::vector<WierszPomieszczenia> wiersze_;
    QString szukane_;
    QLabel* tytul_ = nullptr;
    QLabel* skala_ = nullptr;
    QLineEdit* szukaj_ = nullptr;
    QStackedWidget* stos_ = nullptr;
    QListView* lista_ = nullptr;
    QLabel* pusto_ = nullptr;
    ModelPomieszczen* model_ = nullptr;
    QCheckBox* wPdf_ = nullptr;
    QLabel* wPdfPod_ = nullptr;
    QCheckBox* obrysy_ = nullptr;
    QLabel* obrysyPod_ = nullptr;
    QCheckBox* siatka_ = nullptr;
    QLabel* siatkaPod_ = nullptr;
    class QTimer* dlugie_ = nullptr;
    QPoint wcisniety_;
};
