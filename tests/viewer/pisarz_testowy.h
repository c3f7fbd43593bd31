#pragma once
// A writer for the plan session's chain that runs a test's function at once: a throw is the
// writer's failure.

#include "app/plan/sesja_planu.h"

#include <functional>
#include <memory>

class PisarzTestowy : public PisarzPlanu {
public:
    explicit PisarzTestowy(std::function<void(const MigawkaPlanu&)> f) : f_(std::move(f)) {}
    QString nazwa() const override { return QStringLiteral("test"); }
    void zapisz(std::shared_ptr<const MigawkaPlanu> m, std::function<void(std::optional<QString>)> gotowe) override
    {
        try {
            f_(*m);
        } catch (const std::exception& e) {
            gotowe(QString::fromUtf8(e.what()));
            return;
        }
        gotowe(std::nullopt);
    }

private:
    std::function<void(const MigawkaPlanu&)> f_;
};

inline std::shared_ptr<PisarzPlanu> pisarz(std::function<void(const MigawkaPlanu&)> f)
{
    return std::make_shared<PisarzTestowy>(std::move(f));
}
