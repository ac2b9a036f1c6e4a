// barcode -e ean13 -b CODE -D
// Writes PDF page-content operators for the symbol to standard output; nothing on any error.
// Exit status: 0 drawn, 1 not a valid code, 2 bad arguments.

#include "ean13.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Command line front end of the EAN-13 drawing: it reads the options, checks them, completes the
// code and writes the page content to standard output. Nothing is written there until all checks
// have passed, and messages go to standard error.
constexpr int kInvalidCode = 1;
constexpr int kUsage = 2;

int usage(const char* why) {
    std::fprintf(stderr, "barcode: %s\nusage: barcode -e ean13 -b CODE -D\n", why);
    return kUsage;
}

} // namespace

int main(int argc, char** argv) {
    std::string_view symbology;
    std::string_view code;
    bool haveCode = false;
    bool pdfContent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option in last place has no value and falls through to the unexpected argument error.
        // When an option is repeated, the last value counts.
        if ((arg == "-e" || arg == "-b") && i + 1 < argc) {
            (arg == "-e" ? symbology : code) = argv[++i];
            // Remembers that -b was given, even with an empty value, so an empty code is reported
            // as invalid and not as missing.
            haveCode = haveCode || arg == "-b";
        } else if (arg == "-D") {
            pdfContent = true;
        } else {
            return usage("unexpected argument");
        }
    }
    if (symbology != "ean13") {
        return usage("only the symbology ean13 is supported");
    }
    if (!haveCode) {
        return usage("no code given");
    }
    if (!pdfContent) {
        return usage("only PDF content output (-D) is supported");
    }
    const auto full = qv::ean13Code(code);
    if (!full) {
        std::fprintf(stderr, "barcode: not a valid EAN-13 code (12 or 13 digits, check digit)\n");
        return kInvalidCode;
    }
    const std::string content = qv::ean13PageContent(*full);
    // The output is buffered, so a write error may not show before the flush. It ends with the
    // same status as an invalid code.
    if (std::fwrite(content.data(), 1, content.size(), stdout) != content.size() ||
        std::fflush(stdout) != 0) {
        return kInvalidCode;
    }
    return 0;
}
