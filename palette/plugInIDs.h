#pragma once

#include "host/Types.h"

// The UI plug-in's implementation and action IDs; the host resource definitions
// (resources/plugins/QuorvaneUI.json) bind them to bosses, services and menu entries.
namespace qv {

inline constexpr host::ImplementationID kMyActionImpl = 0x1598A0;
inline constexpr host::ImplementationID kMyStartupShutdownImpl = 0x1598A1;
inline constexpr host::ImplementationID kMyDrawHandlerImpl = 0x1598A3;
inline constexpr host::ImplementationID kMyEventHandlerImpl = 0x1598A4;
inline constexpr host::ImplementationID kMyServiceProviderImpl = 0x1598AA;
// Ours: the answers to the host's scripts.
inline constexpr host::ImplementationID kMyScriptProviderImpl = 0x1598AB;

// The boss of the draw handler.
inline constexpr host::ClassID kMyDrawHandlerBoss = 0x1598A2;

// Menu actions: the same numbers as two implementation IDs.
inline constexpr host::ActionID kShowPaletteAction = 0x1598A1;
inline constexpr host::ActionID kAboutAction = 0x1598A0;

} // namespace qv
