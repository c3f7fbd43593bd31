/*
 * NoteLookPicker keeps the icon and colour it shows as optionals, plus two photo and voice flags
 * from construction. It also stores two callbacks that take an optional int. ustaw() replaces the
 * icon and colour, and the chips, discs and "auto" button are reachable through accessors.
 * EdycjaNotatkiDialog holds an EdycjaNotatki, a text field, the picker, a code entry and a video
 * row. It is built from the plan folder, the note, a file chooser and a file opener. editNote runs
 * it against a PlanNotatek by note id.
 */
#pragma once
// The edit dialog of an existing note and the appearance chooser (icon and colour) it embeds.

#include "app/measure/kod_wpis_page.h"
#include "app/model/rekordy.h"
#include "app/viewer/notatki/szkic_notatki.h"
#include "app/viewer/notatki/wybor_pliku.h"
#include "app/viewer/notatki/zalaczniki.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class NoteLookPicker : public QWidget {
    Q_OBJECT
public:
    // maZdjecie and maGlos are kept in zdjecie_ and glos_; naIkone and naKolor are kept in
    // naIkone_ and naKolor_.
    NoteLookPicker(std::optional<int> icon, std::optional<int> rgb, bool maZdjecie, bool maGlos,
                   std::function<void(std::optional<int>)> naIkone, std::function<void(std::optional<int>)> naKolor,
                   QWidget* parent = nullptr);

    void ustaw(std::optional<int> icon, std::optional<int> rgb);
    // Looks up an icon chip by index in chipy_.
    QAbstractButton* chip(int indeks) const;
    // Looks up a colour disc by index in dyski_.
    QAbstractButton* dysk(int indeks) const;
    QPushButton* auto_() const { return auto__; }
    // The disc drawn with the ring, or -1.
    int dyskZPierscieniem() const;

private:
    void odswiez();

    std::optional<int> icon_;
    std::optional<int> rgb_;
    bool zdjecie_;
    bool glos_;
    std::function<void(std::optional<int>)> naIkone_;
    std::function<void(std::optional<int>)> naKolor_;
    QLabel* glif_;
    QPushButton* auto__;
    // Icon chips in the order chip() indexes them.
    QList<QAbstractButton*> chipy_;
    // Colour discs in the order dysk() and dyskZPierscieniem() index them.
    QList<QAbstractButton*> dyski_;
};

class EdycjaNotatkiDialog : public QDialog {
    Q_OBJECT
public:
    // kody defaults to an empty UslugiKodow, so callers without code services can leave it out.
    EdycjaNotatkiDialog(const QString& folder, const Note& n, WyborPliku wybor, OtwieraczPlikow otwieracz,
                        QWidget* parent = nullptr, UslugiKodow kody = {});

    EdycjaNotatki& edycja() { return edycja_; }
    QPlainTextEdit* pole() const { return pole_; }
    NoteLookPicker* wyglad() const { return wyglad_; }
    QPushButton* przyciskFilmu() const { return film_; }
    KodWpis* kodWpis() const { return kodWpis_; }

private:
    void odswiezFilm();

    QString folder_;
    EdycjaNotatki edycja_;
    WyborPliku wybor_;
    OtwieraczPlikow otwieracz_;
    QPlainTextEdit* pole_;
    // Starts null and stays null unless the constructor creates the code entry.
    KodWpis* kodWpis_ = nullptr;
    NoteLookPicker* wyglad_;
    QWidget* wierszFilmu_;
    QLabel* opisFilmu_;
    QPushButton* film_;
};

// editNote: the dialog, then the note replaced and committed with "Notatka #nr zapisana" when
// it changed. False when nothing changed.
bool editNote(QWidget* ekran, class PlanNotatek& plan, int64_t id, WyborPliku wybor, OtwieraczPlikow otwieracz,
              UslugiKodow kody = {});
