#pragma once
// The frame of the plan screen as the plan list opens it: it holds the plan's lock while it is
// shown and releases it when closed. The plan screen proper replaces this frame.

#include "app/home/lock.h"

#include <QWidget>

#include <memory>

class PlanEkranRamka : public QWidget {
    Q_OBJECT
public:
    PlanEkranRamka(const QString& sciezkaPdf, std::unique_ptr<PlanLock> blokada, const QString& drzewo = {},
                   const QString& relPath = {}, QWidget* parent = nullptr);
    ~PlanEkranRamka() override;

    const QString& sciezkaPdf() const { return sciezkaPdf_; }
    PlanLock* blokada() const { return blokada_.get(); }

private:
    QString sciezkaPdf_;
    std::unique_ptr<PlanLock> blokada_;
};
