#include "app/reports/pisarz_skoroszytu.h"

#include "app/home/ustawienia_projektu.h"
#include "app/reports/xlsx_notatki.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

#include <stdexcept>

namespace {

// One thread for every plan's workbook: the chain keeps them in order anyway, and the page
// view's workers keep the rest of the machine.
QThreadPool& watekSkoroszytu()
{
    static QThreadPool* pula = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pula;
}

} // namespace

QString zapiszSkoroszytPlanu(const MigawkaPlanu& m)
{
    const QString& pdf = m.pdfPath;
    const auto projekt = wczytajUstawieniaProjektu(QFileInfo(pdf).absolutePath());
    const PlanDokument& d = m.plan.dane;
    // The scale as the plan JSON holds it after this commit's save: a scale never set keeps the file's.
    std::optional<double> skala = d.skalaPtNaMetr;
    if (!skala)
        skala = loadPlanSkalaPtNaMetr(pdf);
    else if (!(*skala > 0))
        skala.reset();
    const DaneSkoroszytu dane{pdf, d.notes, projekt, d.pomieszczenia, skala, czasyZalacznikow(pdf)};
    return zapiszSkoroszytDanych(dane);
}

void PisarzSkoroszytu::zapisz(std::shared_ptr<const MigawkaPlanu> m, std::function<void(std::optional<QString>)> gotowe)
{
    auto praca = [m]() -> std::optional<QString> {
        try {
            zapiszSkoroszytPlanu(*m);
            return std::nullopt;
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    };
    if (!wTle_) {
        gotowe(praca());
        return;
    }
    // The answer is handed to the UI thread's loop, where the session's chain goes on.
    watekSkoroszytu().start([praca = std::move(praca), gotowe = std::move(gotowe)]() mutable {
        std::optional<QString> blad = praca();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [gotowe = std::move(gotowe), blad = std::move(blad)]() mutable { gotowe(std::move(blad)); },
            Qt::QueuedConnection);
    });
}
