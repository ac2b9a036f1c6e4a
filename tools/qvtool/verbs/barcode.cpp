/*
 * Writes a barcode PDF of a given size by way of a separate program. The verb checks the argument
 * count and both lengths before it asks for the document, so a bad size never starts that work.
 * Each failure leaves as a VerbError, which main prints.
 */
#include "Verb.h"

#include "pdf/MyPDFDoc.h"
#include "pdf/eanBarcodePage.h"

#include <cmath>
#include <filesystem>

namespace {

double pageLength(const std::string& text, const char* what) {
    const auto value = numberArgument<double>(text);
    if (!value || *value <= 0) {
        throw VerbError{std::string(what) + " must be a positive number of points: " + text};
    }
    return *value;
}

// The barcode program built beside qvtool.
std::string builtProgram() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw VerbError{"cannot find the barcode program"};
    }
    // For a qvtool at /b/bin/qvtool this gives /b/bin/barcode, wherever the user started it from.
    // Whether that file exists is not checked here.
    return (self.parent_path() / "barcode").string();
}

const VerbRegistrar kBarcode{
    {"barcode", "barcode CODE WIDTH HEIGHT OUT  write the one-page EAN-13 barcode PDF to OUT",
     [](std::span<const std::string> args) {
         if (args.size() != 4) {
             throw VerbError{"expected four arguments: CODE WIDTH HEIGHT OUT"};
         }
         const double width = pageLength(args[1], "WIDTH");
         const double height = pageLength(args[2], "HEIGHT");
         const auto doc = qv::pdfDocWithEANCode(builtProgram(), "ean13", args[0], width, height);
         if (!doc) {
             throw VerbError{"no barcode for " + args[0]};
         }
         if (!doc->writeToFile(args[3])) {
             throw VerbError{"cannot write " + args[3]};
         }
         return 0;
     }}};

} // namespace
