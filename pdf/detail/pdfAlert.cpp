#include "pdf/detail/pdfAlert.h"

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

PDFAlertSink setPDFAlertSink(PDFAlertSink next) {
    return std::exchange(sink(), std::move(next));
}

} // namespace qv::detail
