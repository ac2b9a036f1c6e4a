#include "Verb.h"

#include "pdf/MyPDFDoc.h"

#include <filesystem>

namespace {

int pdfCopy(std::span<const std::string> args) {
    if (args.size() != 2) {
        throw VerbError{"expected two arguments: IN OUT"};
    }
    std::error_code error;
    // A missing IN would load as a new empty document: for a copy that is an error.
    if (!std::filesystem::exists(args[0], error)) {
        throw VerbError{"cannot read " + args[0] + ": no such file"};
    }
    // A copy passes the streams through: they keep their bytes and are never decoded.
    qv::PDFReadLimits limits;
    limits.decodeOnDemand = true;
    const auto doc = qv::MyPDFDoc::pdfDocWithPath(args[0], false, limits);
    if (!doc->catalog()) {
        throw VerbError{"cannot read " + args[0] + " as a PDF file: " + doc->openError()};
    }
    if (!doc->writeToFile(args[1])) {
        throw VerbError{"cannot write " + args[1]};
    }
    return 0;
}

const VerbRegistrar kPdfCopy{
    {"pdf-copy", "pdf-copy IN OUT         read the PDF file IN and write it anew to OUT", pdfCopy}};

} // namespace
