#include "app/plan/otwarcie.h"

#include "app/diag/dziennik.h"
#include "app/plan/blokada_pliku.h"
#include "app/plan/json_sync.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plan_sha.h"
#include "app/plan/pliki_robocze.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

int kopiujStareZdjecia(const QString& pdfPath)
{
    const QString zrodlo = legacyPhotos(pdfPath);
    if (!QFileInfo(zrodlo).isDir())
        return 0;
    const QString cel = fotoDir(pdfPath);
    QDir().mkpath(cel);
    int ile = 0;
    QDirIterator it(zrodlo, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString plik = it.next();
        // Regular files only: a link named like a photo could bring in any file of the disk.
        const QFileInfo fi = it.fileInfo();
        if (fi.isSymLink() || !fi.isFile() || !nazwaZalacznikaBezpieczna(it.fileName()))
            continue;
        const QString docelowy = cel + u'/' + it.fileName();
        if (!QFileInfo::exists(docelowy) && QFile::copy(plik, docelowy))
            ++ile;
    }
    return ile;
}

template <typename T>
std::vector<int64_t> identyfikatory(const QList<T>& lista)
{
    std::vector<int64_t> id;
    id.reserve(static_cast<size_t>(lista.size()));
    for (const T& r : lista)
        id.push_back(r.id);
    return id;
}

void zapamietajPlik(const QString& pdfPath, OtwartyPlan& plan)
{
    plan.podpis = podpisPliku(notesJson(pdfPath));
    plan.zapisaneId = {identyfikatory(plan.dane.notes), identyfikatory(plan.dane.strokes),
                       identyfikatory(plan.dane.pomieszczenia)};
}

// Records of this document that the file no longer holds although it held them at the last read
// or write: another writer deleted them, and this save brings them back.
template <typename T>
int przywrocone(const QList<T>& nasze, const QList<T>& wPliku, const std::vector<int64_t>& wtedy, const char* rodzaj,
                const QString& pdfPath)
{
    const QSet<int64_t> byly(wtedy.begin(), wtedy.end());
    QSet<int64_t> sa;
    for (const T& r : wPliku)
        sa.insert(r.id);
    int ile = 0;
    for (const T& r : nasze)
        if (byly.contains(r.id) && !sa.contains(r.id)) {
            ++ile;
            Dziennik::ostrzezenie(QStringLiteral("PLAN zapis: wraca rekord usunięty w innym zapisie: ") +
                                  QString::fromUtf8(rodzaj) + QStringLiteral(" id ") + QString::number(r.id) +
                                  QStringLiteral(" (") + pdfPath + u')');
        }
    return ile;
}

// The file as another writer left it, merged into the opened document.
ZapisOtwartegoPlanu scalZmienionyPlik(const QString& pdfPath, OtwartyPlan& plan)
{
    ZapisOtwartegoPlanu w;
    w.plikZmienionyObok = true;
    PlanDokument plik;
    try {
        plik = wczytajPlanZNieczytelnymi(pdfPath);
    } catch (const BladPlanu& b) {
        // Nothing readable to take over; this document, whole, replaces it.
        Dziennik::ostrzezenie(QStringLiteral("PLAN zapis: plik zmieniony w innym zapisie jest nieczytelny — zapisuję "
                                             "dokument z tego okna (") +
                              QString::fromUtf8(b.what()) + u')');
        return w;
    }
    ponumerujJakPrzyOtwarciu(plik);
    w.przywrocone = przywrocone(plan.dane.notes, plik.notes, plan.zapisaneId.notatki, "notatka", pdfPath) +
                    przywrocone(plan.dane.strokes, plik.strokes, plan.zapisaneId.rysunki, "rysunek", pdfPath) +
                    przywrocone(plan.dane.pomieszczenia, plik.pomieszczenia, plan.zapisaneId.pomieszczenia,
                                "pomieszczenie", pdfPath);
    const qsizetype notatekPrzed = plan.dane.notes.size();
    const WynikScalenia s = scalDokumenty(plan.dane, plik);
    w.przejete = s.notatek + s.rysunkow + s.pomieszczen;
    for (auto it = plik.kody.cbegin(); it != plik.kody.cend(); ++it)
        if (plan.kody.liczniki.value(it.key(), 0) < it.value())
            plan.kody.liczniki[it.key()] = it.value();
    plan.kody.scalNotatki(plan.dane.notes.mid(notatekPrzed));
    przejmijNieczytelne(plan.dane.nieczytelne.notatki, plik.nieczytelne.notatki);
    Dziennik::ostrzezenie(QStringLiteral("PLAN zapis: plik zmieniony w innym zapisie — przejęto notatek ") +
                          QString::number(s.notatek) + QStringLiteral(", rysunków ") + QString::number(s.rysunkow) +
                          QStringLiteral(", pomieszczeń ") + QString::number(s.pomieszczen) + QStringLiteral(" (") +
                          pdfPath + u')');
    return w;
}

// What opening does to the document just read: code counters merged with the older ones and
// raised from the notes, records numbered (the stored counters kept for comparison), and the
// file's state remembered for the next save.
void ponumerujOdczytany(const QString& pdfPath, OtwartyPlan& p)
{
    PlanDokument& d = p.dane;
    p.kody.liczniki = d.kody;
    p.kody.ostatni = d.kodOstatni.value_or(QString());
    scalInstalacje(p.kody.liczniki, d.instalacje);
    p.kody.scalNotatki(d.notes);
    p.zapisanyLicznikNotatek = d.licznikNotatek;
    p.zapisanyLicznikRysunkow = d.licznikRysunkow;
    p.zapisanyLicznikPomieszczen = d.licznikPomieszczen;
    const auto [ln, lr] = migratePlanSeq(d.notes, d.strokes, {d.licznikNotatek, d.licznikRysunkow});
    d.licznikNotatek = ln;
    d.licznikRysunkow = lr;
    d.licznikPomieszczen = migratePlanPomieszczenia(d.pomieszczenia, d.licznikPomieszczen);
    zapamietajPlik(pdfPath, p);
}

} // namespace

ZapisOtwartegoPlanu zapiszOtwartyPlan(const QString& pdfPath, OtwartyPlan& plan)
{
    const BlokadaPlikuPlanu blokada(pdfPath);
    ZapisOtwartegoPlanu w;
    const PodpisPliku teraz = podpisPliku(notesJson(pdfPath));
    if (teraz.istnieje && teraz != plan.podpis)
        w = scalZmienionyPlik(pdfPath, plan);
    const PlanDokument& d = plan.dane;
    OpcjeZapisuPlanu opcje{d.obrot, plan.sumaZapisana, d.skalaPtNaMetr};
    opcje.nieczytelne = &d.nieczytelne;
    savePlanJson(pdfPath, d.notes, d.strokes, d.licznikNotatek, d.licznikRysunkow, plan.kody.ostatni,
                 plan.kody.liczniki, d.pomieszczenia, d.licznikPomieszczen, opcje);
    zapamietajPlik(pdfPath, plan);
    return w;
}

OtwartyPlan odczytajDanePlanu(const QString& pdfPath)
{
    OtwartyPlan p;
    p.dane = wczytajPlan(pdfPath);
    p.sumaZapisana = p.dane.sha256Pdf;
    ponumerujOdczytany(pdfPath, p);
    return p;
}

void przygotujZapisOtwartegoPlanu(const QString& pdfPath, const OtwartyPlan& plan)
{
    przygotujTekstyRysunkow(notesJson(pdfPath), plan.dane.strokes);
}

void zamknijZapisPlanu(const QString& pdfPath)
{
    zapomnijTekstyRysunkow(notesJson(pdfPath));
}

OtwartyPlan otworzDanePlanu(const QString& pdfPath)
{
    OtwartyPlan p;
    {
        // Under the plan's lock no writer of its JSON is between its temporary file and the
        // rename; other writers' files in use are told by their own locks and their age.
        const BlokadaPlikuPlanu blokada(pdfPath);
        usunStarePlikiRoboczePlanu(pdfPath);
    }
    if (QFileInfo(pdfPath).isFile()) {
        przywrocCzystyPlan(pdfPath);
        p.sumaPliku = sha256Pliku(pdfPath);
    }
    // The reading and the save that numbering may cause form one step for other writers.
    const BlokadaPlikuPlanu blokada(pdfPath);
    // One reading of the JSON file serves every value; a damaged file stops here untouched.
    p.dane = wczytajPlan(pdfPath);
    PlanDokument& d = p.dane;
    p.sumaZapisana = d.sha256Pdf;
    if (!p.sumaZapisana && p.sumaPliku) {
        p.sumaBrakowala = true;
        p.sumaZapisana = p.sumaPliku;
    }
    if (planPdfZmieniony(p.sumaPliku, p.sumaZapisana))
        Dziennik::ostrzezenie(QStringLiteral("PLAN inna wersja pliku PDF niż zapisane notatki (") + pdfPath +
                              QStringLiteral("): json=") + krotkaSuma(p.sumaZapisana) + QStringLiteral(" plik=") +
                              krotkaSuma(p.sumaPliku));

    ponumerujOdczytany(pdfPath, p);

    if (d.licznikNotatek != p.zapisanyLicznikNotatek || d.licznikRysunkow != p.zapisanyLicznikRysunkow ||
        d.licznikPomieszczen != p.zapisanyLicznikPomieszczen || p.sumaBrakowala) {
        zapiszOtwartyPlan(pdfPath, p);
        p.zapisano = true;
    }
    p.skopiowaneZdjecia = kopiujStareZdjecia(pdfPath);
    return p;
}
