#pragma once
// What the note tools need from the plan screen, and the changes of the note list that go
// through it as plan session commands: adding a new note, replacing an edited one, deleting one
// with its files.

#include "app/model/pomieszczenie.h"
#include "app/model/rekordy.h"
#include "app/plan/sesja_planu.h"
#include "app/viewer/notatki/szkic_notatki.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class PlanNotatek {
public:
    virtual ~PlanNotatek() = default;
    virtual const QList<Note>& notatki() const = 0;
    // The highest note number handed out so far; numbers are never reused.
    virtual int64_t licznikNotatek() const = 0;
    virtual QString folderZalacznikow() const = 0;
    virtual QSet<QString> ukryteTypy() const = 0;
    // The room a stored point lies in, if any.
    virtual std::optional<Pomieszczenie> pomieszczenieW(int page, double x, double y) const = 0;
    // Applies an edit of the notes (undoable) and commits it; throws when it cannot be saved.
    virtual void wykonaj(std::unique_ptr<KomendaPlanu> komenda) = 0;
    // Saves the plan JSON and rewrites the notes workbook, through the plan screen's chain.
    virtual void zatwierdz() = 0;
    virtual void komunikat(const QString& tekst) = 0;
};

// The new note from the editor: numbered from the counter (advanced), appended, committed.
// Says when the note falls under a hidden installation type.
Note dodajNowaNotatke(PlanNotatek& plan, const SzkicNotatki& szkic, const Marker& marker);
// Replaces the note with the same id and commits; false when it is gone.
bool zastapNotatke(PlanNotatek& plan, const Note& nowa);
// Removes the note, deletes its photo, voice and video files, commits; false when it is gone.
bool notatkaUsun(PlanNotatek& plan, int64_t id);
// The deletion as a command: the files leave the attachments folder for a place of the command's
// own, from which an undo brings them back; they are gone for good when the command is.
std::unique_ptr<KomendaPlanu> usunNotatkeZPlikami(int64_t id, QString folderZalacznikow);
const Note* notatkaPoId(const QList<Note>& notatki, int64_t id);

// Where a press on the page view landed, as the view's hit test reports it.
struct TrafienieNaStronie {
    int strona = 0;
    double x = 0;               // stored coordinates
    double y = 0;
    bool naNiezaznaczonymTekscie = false;
};

// pinZPozycji: the pending pin for a long press or middle click, or none when the gesture is
// left to the view (notes mode off, no page hit, or text selection on and pressed on text).
std::optional<Marker> pinZPozycji(bool trybNotatek, bool trybZaznaczania, const std::optional<TrafienieNaStronie>& hit);
