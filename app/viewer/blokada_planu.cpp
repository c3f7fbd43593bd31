/*
 * Adapts a PlanLock to BlokadaPlanu. With no lock, both methods do nothing; otherwise the other
 * holder is read from the lock's store on each call.
 */
#include "app/viewer/blokada_planu.h"

BlokadaZPlanLock::BlokadaZPlanLock(std::unique_ptr<PlanLock> lock) : lock_(std::move(lock)) {}

BlokadaZPlanLock::~BlokadaZPlanLock() = default;

std::optional<QString> BlokadaZPlanLock::innyPosiadacz()
{
    if (!lock_)
        return std::nullopt;
    if (const auto inny = PlanLock::otherHolder(lock_->store()))
        return inny->name;
    return std::nullopt;
}

void BlokadaZPlanLock::zwolnij()
{
    if (lock_)
        lock_->release();
}
