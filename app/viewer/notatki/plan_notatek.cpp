/*
 * Adds, replaces and deletes notes through the plan, each run as a KomendaPlanu via plan.wykonaj;
 * replace and delete first check that the note still exists. Deleting wraps the plain delete
 * command so the note's photo, audio and video files move into a temporary directory on execute
 * and back on undo. The directory goes with the command, along with whatever it still holds.
 */
#include "app/viewer/notatki/plan_notatek.h"

#include "app/diag/dziennik.h"
#include "app/model/kody.h"
#include "app/viewer/notatki/zalaczniki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class UsunNotatkeZPlikami : public KomendaPlanu {
public:
    UsunNotatkeZPlikami(int64_t id, QString folder) : id_(id), folder_(std::move(folder)), usun_(usunNotatke(id)) {}
    QString opis() const override { return usun_->opis(); }
    unsigned czesci() const override { return usun_->czesci(); }
    void wykonaj(OtwartyPlan& p) override
    {
        // The file names are read before the delete runs, since the note cannot be found
        // afterwards.
        std::vector<QString> pliki;
        if (const Note* n = notatkaPoId(p.dane.notes, id_))
            for (const auto& plik : {n->photo, n->audio, n->wideo})
                if (plik && !plik->isEmpty())
                    pliki.push_back(*plik);
        usun_->wykonaj(p);
        // Cleared on every run, so a redo after an undo starts from an empty list.
        odlozone_.clear();
        for (const QString& nazwa : pliki)
            odloz(nazwa);
    }
    void cofnij(OtwartyPlan& p) override
    {
        usun_->cofnij(p);
        // Undo restores the note first and then each file put aside; a failed move back is only
        // logged.
        for (const QString& nazwa : odlozone_) {
            const QString cel = QDir(folder_).filePath(nazwa);
            // A file of that name made meanwhile stays; the note then shows that one.
            if (!QFileInfo::exists(cel) && !QFile::rename(kosz_->filePath(nazwa), cel))
                Dziennik::ostrzezenie(QStringLiteral("nie udało się przywrócić załącznika ") + nazwa);
        }
        odlozone_.clear();
    }

private:
    // A file that cannot be put aside is deleted as before: it does not keep the note.
    void odloz(const QString& nazwa)
    {
        const auto sciezka = sciezkaZalacznika(folder_, nazwa);
        if (sciezka && QFileInfo::exists(*sciezka)) {
            // The temporary directory is made on the first file and reused by later runs of this
            // command.
            if (!kosz_)
                kosz_ = std::make_unique<QTemporaryDir>();
            if (kosz_->isValid() && QFile::rename(*sciezka, kosz_->filePath(nazwa))) {
                odlozone_.push_back(nazwa);
                return;
            }
        }
        // Reached when the path is not resolved, the file is missing, the directory is unusable or
        // the move fails.
        usunZalacznik(folder_, nazwa);
    }

    int64_t id_;
    QString folder_;
    std::unique_ptr<KomendaPlanu> usun_;
    std::unique_ptr<QTemporaryDir> kosz_;
    std::vector<QString> odlozone_;
};

} // namespace

std::unique_ptr<KomendaPlanu> usunNotatkeZPlikami(int64_t id, QString folderZalacznikow)
{
    return std::make_unique<UsunNotatkeZPlikami>(id, std::move(folderZalacznikow));
}

Note dodajNowaNotatke(PlanNotatek& plan, const SzkicNotatki& szkic, const Marker& marker)
{
    // The note is numbered from licznikNotatek, and the returned note is the copy built here.
    const Note n = szkic.zbudujNotatke(marker, plan.licznikNotatek());
    plan.wykonaj(dodajNotatke(n));
    if (!notatkaWidoczna(n, plan.ukryteTypy()))
        plan.komunikat(QStringLiteral("Notatka %1 ma typ odznaczony w filtrze — jest schowana do czasu włączenia typu").arg(n.nr));
    return n;
}

const Note* notatkaPoId(const QList<Note>& notatki, int64_t id)
{
    // Linear scan; the pointer points into the list and stays valid only while the list is
    // unchanged.
    for (const Note& n : notatki)
        if (n.id == id)
            return &n;
    return nullptr;
}

bool zastapNotatke(PlanNotatek& plan, const Note& nowa)
{
    // Checked first so that a vanished note yields false instead of running a command for it.
    if (!notatkaPoId(plan.notatki(), nowa.id))
        return false;
    plan.wykonaj(::zastapNotatke(nowa));
    return true;
}

bool notatkaUsun(PlanNotatek& plan, int64_t id)
{
    if (!notatkaPoId(plan.notatki(), id))
        return false;
    plan.wykonaj(usunNotatkeZPlikami(id, plan.folderZalacznikow()));
    return true;
}
std::optional<Marker> pinZPozycji(bool trybNotatek, bool trybZaznaczania, const std::optional<TrafienieNaStronie>& hit)
{
    // A page below 1 counts as no page hit, and in text-selection mode a press on unselected text
    // is left to the view.
    if (!trybNotatek || !hit || hit->strona < 1)
        return std::nullopt;
    if (trybZaznaczania && hit->naNiezaznaczonymTekscie)
        return std::nullopt;
    return Marker{hit->strona, hit->x, hit->y};
}
