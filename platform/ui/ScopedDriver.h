#pragma once

#include "platform/ui/Driver.h"

#include <memory>

namespace plat {

// Installs a driver for a scope and puts the previous one back at its end.
class ScopedDriver {
public:
    explicit ScopedDriver(std::shared_ptr<Driver> driver)
        : previous_(Driver::install(std::move(driver))) {}
    ~ScopedDriver() { Driver::install(std::move(previous_)); }
    ScopedDriver(const ScopedDriver&) = delete;
    ScopedDriver& operator=(const ScopedDriver&) = delete;

private:
    std::shared_ptr<Driver> previous_;
};

} // namespace plat
