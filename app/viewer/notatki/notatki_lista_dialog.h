#pragma once
// The notes list: search, content chips, one row per note, the note menu, and the PDF photo
// options section.

#include "app/model/rekordy.h"
#include "app/viewer/notatki/lista_notatek.h"
#include "app/viewer/notatki/ustawienia_miniatur.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QPointer>

#include <functional>

class PlanNotatek;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QCheckBox;
class QFrame;
class QToolButton;

// What the rows lead to; each runs after the list has closed unless said otherwise.
struct AkcjeListy {
    std::function<void(int64_t id)> pokaz;        // skokDoNotatki
    std::function<void(int64_t id)> edytuj;       // editNote
    // While the list stays open:
    std::function<bool(int64_t id)> usun;         // notatkaUsunZaZgoda
    std::function<void(int64_t id)> zdjecie;      // showPhotoFull
    std::function<void(int64_t id)> nagranie;     // showAudioFull
};

class ModelNotatek : public QAbstractListModel {
    Q_OBJECT
public:
    ModelNotatek(PlanNotatek& plan, QObject* parent);
    int rowCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& i, int rola) const override;

    void filtruj(FiltrTresci filtr, const QString& szukaj);
    void usun(int64_t id);
    const Note* notatka(int wiersz) const;
    const StanListy& stan() const { return stan_; }
    const PlanNotatek& plan() const { return plan_; }
    // The row as words, for screen readers: number, page, room, media and text.
    QString opisDostepny(const Note& n) const;

private:
    PlanNotatek& plan_;
    StanListy stan_;
    QList<int> wiersze_;
    FiltrTresci filtr_ = FiltrTresci::wszystkie;
    QString szukaj_;
};

class NotatkiListaDialog : public QDialog {
    Q_OBJECT
public:
    NotatkiListaDialog(PlanNotatek& plan, EkranMiniatur ekran, AkcjeListy akcje, QSize rozmiarEkranu,
                       QWidget* parent = nullptr);

    // The action chosen to run once the list is closed (zamknijIDalej).
    std::function<void()> poZamknieciu() const { return dalej_; }

    QLineEdit* szukaj() const { return szukaj_; }
    QListView* lista() const { return lista_; }
    QAbstractButton* chip(FiltrTresci f) const;
    ModelNotatek* model() const { return model_; }
    QLabel* pusto() const { return pusto_; }
    QCheckBox* przelacznik() const { return przelacznik_; }
    QPushButton* usunMiniatury() const { return usunMiniatury_; }
    QToolButton* sekcjaPdf() const { return sekcja_; }
    // The note menu of a row; returns the menu shown (for tests) after it closed.
    void menuNotatki(int wiersz, const QPoint& globalnie);
    // Where a click in a row lands: the photo/recording tile, the jump button, or the row.
    enum class Miejsce { wiersz, kafel, przycisk };
    Miejsce miejsce(int wiersz, const QPoint& wWidoku) const;
    // The hint of that place: "Pokaż na planie (2x)" on the button, the tile's action on the tile.
    QString podpowiedz(int wiersz, const QPoint& wWidoku) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void zamknijIDalej(std::function<void()> akcja);
    void odswiez();
    void odswiezPdf();
    void klik(int wiersz, const QPoint& wWidoku);

    PlanNotatek& plan_;
    EkranMiniatur ekran_;
    AkcjeListy akcje_;
    ModelNotatek* model_;
    QLineEdit* szukaj_;
    QButtonGroup* chipy_;
    QListView* lista_;
    QLabel* pusto_;
    QToolButton* sekcja_;
    QFrame* pdf_;
    QLabel* opisPdf_;
    QCheckBox* przelacznik_;
    QPushButton* rozmiar_;
    QPushButton* usunMiniatury_;
    std::function<void()> dalej_;
    QPoint wcisniety_;
    qint64 wcisnietyKiedy_ = 0;
};

// showNotes: the dialog, then the chosen action on the next turn while `ekran` still exists.
void showNotes(QWidget* ekran, PlanNotatek& plan, EkranMiniatur miniatury, AkcjeListy akcje);
// The "Rozmiar zdjęcia w PDF" choice; none when closed without one.
std::optional<double> pickPhotoThumbSize(QWidget* rodzic, double obecny);
