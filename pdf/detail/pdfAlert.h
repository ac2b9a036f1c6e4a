#pragma once

// The PDF engine's caught errors go to the one alert path (foundation/alerts.h).
namespace qv::detail {

// Shows the exception being handled, its text verbatim (call inside a catch block).
void showCurrentExceptionAlert();

} // namespace qv::detail
