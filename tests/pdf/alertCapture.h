#pragma once

#include "pdf/detail/pdfAlert.h"

#include <string>
#include <vector>

namespace qv {

// Captures the alerts the engine shows while it lives.
class AlertCapture {
public:
    AlertCapture()
        : previous_(detail::setPDFAlertSink([this](const std::string& t) { texts.push_back(t); })) {
    }
    ~AlertCapture() { detail::setPDFAlertSink(previous_); }
    std::vector<std::string> texts;

private:
    detail::PDFAlertSink previous_;
};

} // namespace qv
