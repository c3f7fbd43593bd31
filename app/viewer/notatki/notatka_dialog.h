#pragma once
// The editor of a new note opened on the pending pin: text, photo, voice note and video.

#include "app/measure/kod_wpis_page.h"
#include "app/viewer/notatki/szkic_notatki.h"
#include "app/viewer/notatki/wybor_pliku.h"
#include "app/viewer/notatki/zalaczniki.h"

#include <QColor>
#include <QDialog>
#include <QPalette>

#include <functional>
#include <optional>

class PlanNotatek;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

struct UslugiEdytora {
    SzkicNotatki::Uslugi szkic;
    WyborPliku wybor;
    OtwieraczPlikow otwieracz;
    // The code-entry row; without the plan's code state the editor shows none.
    UslugiKodow kody;
};

class NotatkaDialog : public QDialog {
    Q_OBJECT
public:
    NotatkaDialog(int64_t numer, int page, const QString& folder, qint64 otwarto, const QString& cytat,
                  UslugiEdytora uslugi, QWidget* parent = nullptr);

    SzkicNotatki& szkic() { return *szkic_; }
    // Whether the note is to be created (Zapisz with something entered), once closed.
    std::optional<bool> zachowac() const { return zachowac_; }

    QPlainTextEdit* pole() const { return pole_; }
    QPushButton* przyciskGlosu() const { return glos_; }
    QPushButton* przyciskZdjecia() const { return zdjecie_; }
    QPushButton* przyciskFilmu() const { return film_; }
    QPushButton* przyciskDyktowania() const { return dyktowanie_; }
    QPushButton* zapisz() const { return zapisz_; }
    QPushButton* anuluj() const { return anuluj_; }
    KodWpis* kodWpis() const { return kodWpis_; }
    // True while tools and buttons take two rows (narrow dialog).
    bool dwaRzedy() const { return dwaRzedy_; }

    static constexpr int kWaskiPonizej = 430;
    static constexpr int kWysokoscZdjecia = 120;

public slots:
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void zakoncz(bool zapisz);
    void odswiez();
    void ulozPrzyciski(bool waski);
    void dopasujWysokosc();
    // Text, a file or a running recording that Escape would throw away.
    bool cosWpisano() const;

    QString folder_;
    UslugiEdytora uslugi_;
    std::unique_ptr<SzkicNotatki> szkic_;
    QString naglowek_;
    QLabel* tytul_;
    QPlainTextEdit* pole_;
    KodWpis* kodWpis_ = nullptr;
    QLabel* foto_;
    QWidget* wierszGps_;
    QLabel* gps_;
    QWidget* wierszGlosu_;
    QLabel* opisGlosu_;
    QWidget* wierszFilmu_;
    QLabel* opisFilmu_;
    QWidget* narzedzia_;
    QWidget* przyciski_;
    QGridLayout* dol_;
    QPushButton* dyktowanie_;
    QPushButton* glos_;
    QPushButton* zdjecie_;
    QPushButton* film_;
    QPushButton* anuluj_;
    QPushButton* zapisz_;
    QTimer* klawiatura_;
    int proby_ = 0;
    bool dwaRzedy_ = false;
    bool zamyka_ = false;
    bool wybieraFilm_ = false;
    std::optional<bool> zachowac_;
    QString zdjeciePokazane_;
};

// The colour of a control that is shown but cannot be used (the dictation button).
QColor kolorWygaszony(const QPalette& paleta);

// openNoteEditor: needs the pending pin; one editor at a time. On "Zapisz" the note is created
// and committed and `poZapisie` gets it; the pin is cleared when it is still the editor's own.
void openNoteEditor(QWidget* ekran, PlanNotatek& plan, std::optional<Marker>& marker, bool& edytorOtwarty,
                    const QString& cytat, UslugiEdytora uslugi, const std::function<void(const Note&)>& poZapisie);
