#pragma once

#include "foundation/units.h"

#include <cstdint>

namespace plat {
class Control;
class Panel;
class Value;
class Window;
} // namespace plat

namespace qv {

// Procedures of nib dialogs. The user data pointer is the caller's and passes through untouched.
// Set-up procedure of a dialog; its result is ignored.
using DlgProcPtr = unsigned char (*)(plat::Window* window, void* userData);
// Called when a control fires; its result is ignored.
using ControlProcPtr = unsigned char (*)(plat::Control* control, plat::Window* window,
                                         void* userData);
// One step of a progress run over an array of items; false stops the run.
using ProgressProcPtr = unsigned char (*)(const plat::Value& items, long index, plat::Panel* panel,
                                          void* userData);

// The per-control record of a nib dialog, kept by the dialog's controller per tag: every control
// with one tag shares one record.
struct ControlProperties {
    std::uint8_t valid = 0; // 1 when a dialog controller answered, 0 when none did
    ControlProcPtr controlProc = nullptr;
    void* userData = nullptr;       // handed to controlProc
    MyUnits units = MyUnits::kNone; // the unit in which a numeric field shows its value
    float minValue = 0;             // bounds stored with the record, enforced nowhere
    float maxValue = 0;
};

// The platform's type encoding of the record.
inline constexpr const char* kControlPropertiesEncoding = "{ControlProperties=C^?^vqff}";

} // namespace qv
