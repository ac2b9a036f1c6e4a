#pragma once

#include <functional>
#include <string>

// Where the PDF engine's caught errors go: an alert with the error's text. Until the alert
// service is wired in, the sink is replaceable and does nothing by default.
namespace qv::detail {

using PDFAlertSink = std::function<void(const std::string& text)>;

void showPDFAlert(const std::string& text);

// Shows the exception being handled (call inside a catch block).
void showPDFAlertForCurrentException();

// Returns the previous sink.
PDFAlertSink setPDFAlertSink(PDFAlertSink sink);

} // namespace qv::detail
