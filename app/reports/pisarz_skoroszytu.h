#pragma once
// The notes workbook as a writer of the plan session: each commit rewrites it from the document
// that commit saved, with the folder's project data read afresh.

#include "app/plan/sesja_planu.h"

// Writes the workbook of a snapshot now (project data read from the plan's folder); returns its
// path. Throws std::runtime_error with the reason.
QString zapiszSkoroszytPlanu(const MigawkaPlanu& migawka);

class PisarzSkoroszytu : public PisarzPlanu {
public:
    // `wTle`: built and written on a worker thread of its own, the answer coming back on the
    // thread that asked (the plan screen: a big plan's workbook never holds up a frame).
    explicit PisarzSkoroszytu(bool wTle = true) : wTle_(wTle) {}
    QString nazwa() const override { return QStringLiteral("skoroszyt notatek"); }
    void zapisz(std::shared_ptr<const MigawkaPlanu> migawka,
                std::function<void(std::optional<QString> blad)> gotowe) override;

private:
    bool wTle_;
};
