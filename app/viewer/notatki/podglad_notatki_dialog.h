#pragma once
// The note preview a tap on a mark opens, and deleting a note after asking.

#include "app/model/rekordy.h"
#include "app/viewer/notatki/zalaczniki.h"

#include <QDialog>

class PlanNotatek;
class QPushButton;

class PodgladNotatkiDialog : public QDialog {
    Q_OBJECT
public:
    enum class Wybor { ok, edytuj, usun };

    // `szerokoscEkranu` gives the content width: (screen − 120) / 2, at most 410.
    PodgladNotatkiDialog(const PlanNotatek& plan, const Note& n, int szerokoscEkranu, OtwieraczPlikow otwieracz,
                         QWidget* parent = nullptr);
    Wybor wybor() const { return wybor_; }
    int szerokoscTresci() const { return szerokosc_; }

private:
    Wybor wybor_ = Wybor::ok;
    int szerokosc_;
};

// The room line of the preview: "Pomieszczenie: " + room, or "Pomieszczenie: poza obrysami".
QString liniaPomieszczenia(const PlanNotatek& plan, const Note& n);

// notatkaUsunZaZgoda: asks with the note's page, text and files; true when it was deleted.
bool notatkaUsunZaZgoda(QWidget* ekran, PlanNotatek& plan, int64_t id);
// The question's body: "strona N", the text cut to 8 lines, and the files remark.
QString trescPytaniaUsun(const Note& n);
