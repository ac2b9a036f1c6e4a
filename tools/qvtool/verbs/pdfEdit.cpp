/*
 * Applies a list of edits to a PDF in memory and writes the outcome to another path. parseEdits
 * turns the options into closures, and pdfEdit loads the document, runs the closures over it in
 * order and writes once at the end. A bad option therefore stops the run before the file is
 * opened.
 */
#include "Verb.h"

#include "pdf/MyPDFDoc.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

double number(const std::string& text, const char* what) {
    if (const auto value = numberArgument<double>(text)) {
        return *value;
    }
    throw VerbError{std::string(what) + " must be a number: " + text};
}

using Edit = std::function<void(qv::MyPDFDoc&)>;

// The edits in the order given; every argument is checked before the file is read.
std::vector<Edit> parseEdits(std::span<const std::string> args) {
    std::vector<Edit> edits;
    bool scaled = false;
    // Hands out the n values after option i and leaves i on the last of them, so the loop's own
    // step lands on the next option. For --scale-xy 2 3 at i = 0, i becomes 2 and the span covers
    // items 1 and 2. The bounds check comes before i moves, so the message still names the option.
    const auto take = [&args](std::size_t& i, std::size_t n) {
        if (i + n >= args.size()) {
            throw VerbError{args[i] + " needs " + std::to_string(n) + " value(s)"};
        }
        i += n;
        return args.subspan(i - n + 1, n);
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        const bool isScale =
            option == "--scale" || option == "--scale-xy" || option == "--scale-to";
        // A second scaling option is refused, also when it repeats the first; the other edits may
        // be given several times.
        if (isScale && scaled) {
            throw VerbError{"give one of --scale, --scale-xy and --scale-to"};
        }
        scaled = scaled || isScale;
        if (option == "--delete-last") {
            edits.emplace_back([](qv::MyPDFDoc& doc) { doc.deleteLastPage(); });
        } else if (option == "--reverse") {
            edits.emplace_back([](qv::MyPDFDoc& doc) { doc.revertPages(); });
        } else if (option == "--crop-to-trim") {
            edits.emplace_back([](qv::MyPDFDoc& doc) { doc.cropDocToTrimBox(); });
        } else if (option == "--scale") {
            const double f = number(take(i, 1)[0], "F");
            // Values are captured by copy, because the closure runs after parseEdits has returned.
            edits.emplace_back([f](qv::MyPDFDoc& doc) { doc.scaleDoc(f); });
        } else if (option == "--scale-xy") {
            const auto values = take(i, 2);
            const double sx = number(values[0], "SX");
            const double sy = number(values[1], "SY");
            edits.emplace_back([sx, sy](qv::MyPDFDoc& doc) { doc.scaleDocByX(sx, sy); });
        } else if (option == "--scale-to") {
            const auto values = take(i, 2);
            const plat::Size size{number(values[0], "W"), number(values[1], "H")};
            edits.emplace_back([size](qv::MyPDFDoc& doc) { doc.scaleDocToSize(size); });
        } else if (option == "--add-pages") {
            const std::int64_t n = integerArgument(take(i, 1)[0], "N");
            // Stays -1 when no position is given. --at is looked for only straight after N;
            // anywhere else it ends as an unknown option.
            std::int64_t pos = -1;
            if (i + 1 < args.size() && args[i + 1] == "--at") {
                ++i;
                pos = integerArgument(take(i, 1)[0], "POS");
            }
            edits.emplace_back([n, pos](qv::MyPDFDoc& doc) { doc.addEmptyPages(n, pos); });
        } else {
            throw VerbError{"unknown option " + option};
        }
    }
    return edits;
}

int pdfEdit(std::span<const std::string> args) {
    if (args.size() < 2) {
        throw VerbError{"expected IN OUT and edits"};
    }
    const auto edits = parseEdits(args.subspan(2));
    std::error_code error;
    // Without this check a missing IN would load as a new empty document and be edited as if it
    // were real.
    if (!std::filesystem::is_regular_file(args[0], error)) {
        throw VerbError{"cannot read " + args[0] + ": no such file"};
    }
    const auto doc = qv::MyPDFDoc::pdfDocWithPath(args[0]);
    if (!doc->catalog()) {
        throw VerbError{"cannot read " + args[0] + " as a PDF file: " + doc->openError()};
    }
    for (const auto& edit : edits) {
        edit(*doc);
    }
    if (!doc->writeToFile(args[1])) {
        throw VerbError{"cannot write " + args[1]};
    }
    return 0;
}

const VerbRegistrar kPdfEdit{
    {"pdf-edit",
     "pdf-edit IN OUT [--delete-last] [--reverse] [--scale F | --scale-xy SX SY | --scale-to W H]"
     " [--crop-to-trim] [--add-pages N [--at POS]]  edit the PDF in the order given, write OUT",
     pdfEdit}};

} // namespace
