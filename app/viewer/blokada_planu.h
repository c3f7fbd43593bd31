#pragma once
// The plan list's lock handed to the plan screen: the screen asks it who else holds the plan
// before writing and gives it back when it closes.

#include "app/home/lock.h"
#include "app/viewer/viewer_page_state.h"

#include <memory>

class BlokadaZPlanLock : public BlokadaPlanu {
public:
    explicit BlokadaZPlanLock(std::unique_ptr<PlanLock> lock);
    ~BlokadaZPlanLock() override;

    // The name of the device that has taken the plan over, read from the lock now.
    std::optional<QString> innyPosiadacz() override;
    void zwolnij() override;
    PlanLock* lock() const { return lock_.get(); }

private:
    std::unique_ptr<PlanLock> lock_;
};
