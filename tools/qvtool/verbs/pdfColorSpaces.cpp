/*
 * Collects the colour spaces used by a run of pages and prints each as one line of PDF text. The
 * arguments are checked and the file is loaded first; then the spaces are gathered, the document's
 * objects are numbered and the text is made. The numbering has to come before the printing loop,
 * because the text can hold references to objects.
 */
#include "Verb.h"

#include "pdf/MyPDFDoc.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace {

int pdfColorSpaces(std::span<const std::string> args) {
    if (args.empty() || args.size() > 3) {
        throw VerbError{"expected IN [LOCATION [LENGTH]]"};
    }
    const std::int64_t location = args.size() > 1 ? integerArgument(args[1], "LOCATION") : 0;
    const std::int64_t length = args.size() > 2 ? integerArgument(args[2], "LENGTH") : 0;
    std::error_code error;
    // Checked apart from the load, because a missing file would load as a new empty document.
    if (!std::filesystem::is_regular_file(args[0], error)) {
        throw VerbError{"cannot read " + args[0] + ": no such file"};
    }
    const auto doc = qv::MyPDFDoc::pdfDocWithPath(args[0]);
    if (!doc->catalog()) {
        throw VerbError{"cannot read " + args[0] + " as a PDF file: " + doc->openError()};
    }
    const auto spaces = doc->colorSpacesForPageRange(location, length);
    if (!spaces) {
        throw VerbError{"no page " + std::to_string(location) + " (the file has " +
                        std::to_string(doc->pages().size()) + ")"};
    }
    // Numbered as in a written file, so references in the text point somewhere.
    doc->rebuildObjectsList();
    const auto& objects = doc->pdfObjs();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Numbers start at 1, as PDF keeps object number 0 for the free list.
        objects[i]->setObjNum(static_cast<std::int64_t>(i) + 1);
    }
    for (const auto& space : *spaces) {
        // One line each: the line breaks of the file form become spaces.
        std::string text = space->pdfData();
        // Trailing breaks go first, or they would end the line as spaces.
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::cout << text << '\n';
    }
    return 0;
}

const VerbRegistrar kPdfColorSpaces{
    {"pdf-colorspaces",
     "pdf-colorspaces IN [LOCATION [LENGTH]]  the colour spaces of pages LOCATION (0-based) on, "
     "one a line as PDF text",
     pdfColorSpaces}};

} // namespace
