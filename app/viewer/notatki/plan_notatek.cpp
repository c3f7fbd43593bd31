#include "app/viewer/notatki/plan_notatek.h"

#include "app/plan/kody.h"
#include "app/viewer/notatki/zalaczniki.h"

Note dodajNowaNotatke(PlanNotatek& plan, const SzkicNotatki& szkic, const Marker& marker)
{
    const Note n = szkic.zbudujNotatke(marker, plan.licznikNotatek());
    plan.ustawLicznikNotatek(n.nr);
    plan.notatki().append(n);
    plan.zatwierdz();
    if (!notatkaWidoczna(n, plan.ukryteTypy()))
        plan.komunikat(QStringLiteral("Notatka %1 ma typ odznaczony w filtrze — jest schowana do czasu włączenia typu").arg(n.nr));
    return n;
}

const Note* notatkaPoId(const QList<Note>& notatki, int64_t id)
{
    for (const Note& n : notatki)
        if (n.id == id)
            return &n;
    return nullptr;
}

bool zastapNotatke(PlanNotatek& plan, const Note& nowa)
{
    for (Note& n : plan.notatki()) {
        if (n.id == nowa.id) {
            n = nowa;
            plan.zatwierdz();
            return true;
        }
    }
    return false;
}

bool notatkaUsun(PlanNotatek& plan, int64_t id)
{
    QList<Note>& lista = plan.notatki();
    for (qsizetype i = 0; i < lista.size(); ++i) {
        if (lista[i].id != id)
            continue;
        const Note n = lista.takeAt(i);
        // A file that cannot be removed does not keep the note.
        for (const auto& plik : {n.photo, n.audio, n.wideo})
            if (plik)
                usunZalacznik(plan.folderZalacznikow(), *plik);
        plan.zatwierdz();
        return true;
    }
    return false;
}

std::optional<Marker> pinZPozycji(bool trybNotatek, bool trybZaznaczania, const std::optional<TrafienieNaStronie>& hit)
{
    if (!trybNotatek || !hit || hit->strona < 1)
        return std::nullopt;
    if (trybZaznaczania && hit->naNiezaznaczonymTekscie)
        return std::nullopt;
    return Marker{hit->strona, hit->x, hit->y};
}
