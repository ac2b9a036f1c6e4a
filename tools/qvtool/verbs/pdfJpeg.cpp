/*
 * Renders one page of a PDF as a JPEG and writes it to a file.
 */
#include "Verb.h"

#include "pdf/pdfImaging.h"
#include "platform/core/fileSystem.h"

namespace {

int pdfJpeg(std::span<const std::string> args) {
    if (args.size() != 3) {
        throw VerbError{"expected three arguments: IN PAGE OUT"};
    }
    const auto number = numberArgument<long>(args[1]);
    // Only negative or unreadable numbers are caught here. A page the renderer cannot deliver
    // shows up as an empty result below.
    if (!number || *number < 0) {
        throw VerbError{"PAGE must be a page number: " + args[1]};
    }
    const long page = *number;
    const auto jpeg = qv::jpegDataWithPDFPage(args[0], page, nullptr);
    if (!jpeg) {
        throw VerbError{"cannot render page " + args[1] + " of " + args[0]};
    }
    // The view borrows the JPEG's bytes without copying them, so jpeg must live until the write
    // returns.
    if (!plat::writeFileAtomically(
            args[2], std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()))) {
        throw VerbError{"cannot write " + args[2]};
    }
    return 0;
}

const VerbRegistrar kPdfJpeg{
    {"pdf-jpeg", "pdf-jpeg IN PAGE OUT    write page PAGE of IN as a JPEG at 72 dpi", pdfJpeg}};

} // namespace
