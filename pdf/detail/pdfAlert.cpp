#include "pdf/detail/pdfAlert.h"

#include <exception>
#include <utility>

namespace qv::detail {

namespace {

PDFAlertSink& sink() {
    static PDFAlertSink current;
    return current;
}

} // namespace

void showPDFAlert(const std::string& text) {
    if (sink()) {
        sink()(text);
    }
}

void showPDFAlertForCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        showPDFAlert(e.what());
    } catch (...) {
        showPDFAlert("unknown error");
    }
}

PDFAlertSink setPDFAlertSink(PDFAlertSink next) {
    return std::exchange(sink(), std::move(next));
}

} // namespace qv::detail
