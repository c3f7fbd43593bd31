// Another copy of a plan JSON merged into a local plan: whatever the other text is, the local
// plan stays readable and keeps every note, stroke and room it had.
#include "app/plan/json_sync.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const QByteArray kLokalny =
    R"({"licznik":{"notatka":3,"rysunek":1,"kody":{"OOG":2}},"notatki":[)"
    R"({"id":1,"nr":1,"page":1,"x":10.5,"y":20,"text":"#OOG_001=300lx","ts":1},)"
    R"({"id":2,"nr":2,"page":2,"x":1,"y":2,"text":"b","photo":"20240101_101010.jpg","ts":2},)"
    R"({"id":0,"nr":3,"page":1,"x":3,"y":4,"text":"bez id","ts":3}],)"
    R"("rysunki":[{"id":1,"page":1,"pts":[0,0,5,5],"color":255,"width":2}],)"
    R"("pomieszczenia":[{"id":1,"page":1,"pts":[0,0,100,0,100,100],"opis":"1.01"}]})";

// In memory where the system has such a folder: every merge saves the plan, flushed to disk.
QString wzorFolderu()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm/kelvaro-scalenie-XXXXXX")
                                                        : QDir::tempPath() + QStringLiteral("/kelvaro-scalenie-XXXXXX");
}

struct Plan {
    QTemporaryDir dir{wzorFolderu()};
    QString pdf;
    Plan()
    {
        pdf = dir.path() + QStringLiteral("/plan.pdf");
        QFile p(pdf);
        (void)p.open(QIODevice::WriteOnly);
        p.write("%PDF-1.4\n%%EOF\n");
        QDir().mkpath(dir.path() + QStringLiteral("/zalaczniki"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar)
{
    static Plan plan;
    zapiszJsonAtomowo(notesJson(plan.pdf), kLokalny);
    const QString inny = QString::fromUtf8(reinterpret_cast<const char*>(dane), static_cast<qsizetype>(rozmiar));
    try {
        scalPlanJson(plan.pdf, inny);
    } catch (const BladPlanu&) {
        // A refused other text leaves the local plan as it was; checked below.
    }
    const PlanDokument d = wczytajPlan(plan.pdf);
    if (d.notes.size() < 3 || d.strokes.size() < 1 || d.pomieszczenia.size() < 1)
        __builtin_trap();
    return 0;
}
