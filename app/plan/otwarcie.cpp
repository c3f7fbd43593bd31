#include "app/plan/otwarcie.h"

#include "app/diag/dziennik.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plan_sha.h"
#include "app/plan/pliki_robocze.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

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

} // namespace

void zapiszOtwartyPlan(const QString& pdfPath, const OtwartyPlan& plan)
{
    const PlanDokument& d = plan.dane;
    savePlanJson(pdfPath, d.notes, d.strokes, d.licznikNotatek, d.licznikRysunkow, plan.kody.ostatni,
                 plan.kody.liczniki, d.pomieszczenia, d.licznikPomieszczen,
                 OpcjeZapisuPlanu{d.obrot, plan.sumaZapisana, d.skalaPtNaMetr});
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
    usunStarePlikiRoboczePlanu(pdfPath);
    if (QFileInfo(pdfPath).isFile()) {
        przywrocCzystyPlan(pdfPath);
        p.sumaPliku = sha256Pliku(pdfPath);
    }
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

    if (d.licznikNotatek != p.zapisanyLicznikNotatek || d.licznikRysunkow != p.zapisanyLicznikRysunkow ||
        d.licznikPomieszczen != p.zapisanyLicznikPomieszczen || p.sumaBrakowala) {
        zapiszOtwartyPlan(pdfPath, p);
        p.zapisano = true;
    }
    p.skopiowaneZdjecia = kopiujStareZdjecia(pdfPath);
    return p;
}
