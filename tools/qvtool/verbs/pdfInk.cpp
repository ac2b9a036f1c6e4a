/*
 * Prints the CMYK inks used by one page or, without PAGE, by the whole file, as text made from a
 * bit mask.
 */
#include "Verb.h"

#include "pdf/pdfImaging.h"
#include "platform/pdf/Document.h"

#include <iostream>

namespace {

int pdfInk(std::span<const std::string> args) {
    if (args.empty() || args.size() > 2) {
        throw VerbError{"expected IN [PAGE]"};
    }
    // Opened only to tell an unreadable file from one without ink; the calls below take the path
    // again.
    if (!plat::pdf::Document::open(args[0])) {
        throw VerbError{"cannot read " + args[0] + " as a PDF file"};
    }
    std::uint32_t mask = 0;
    if (args.size() == 2) {
        const auto page = numberArgument<long>(args[1]);
        // Pages count from 1 here and the number is passed on unshifted.
        if (!page || *page < 1) {
            throw VerbError{"PAGE must be a page number from 1: " + args[1]};
        }
        mask = qv::cmykColorsForPDFPage(args[0], *page);
    } else {
        mask = qv::cmykColorsForPDFPath(args[0]);
    }
    std::cout << qv::cmykString(mask) << '\n';
    return 0;
}

const VerbRegistrar kPdfInk{
    {"pdf-ink", "pdf-ink IN [PAGE]       the CMYK inks a page (or the whole file) uses", pdfInk}};

} // namespace
