/*
 * Joins PDF files into one, with optional backgrounds and a grouped page tree. The lambda only
 * sorts the arguments into inputs, backgrounds and a group size; joinPDFFiles does the reading and
 * writing and hands back an error text, which becomes the VerbError.
 */
#include "Verb.h"

#include "pdf/pdfJoin.h"

#include <vector>

namespace {

constexpr std::size_t kDefaultGroup = 50;

// Zero is accepted and asks for a flat tree; text that does not parse is an error.
std::size_t groupSize(const std::string& text) {
    if (const auto value = numberArgument<std::size_t>(text)) {
        return *value;
    }
    throw VerbError{"--group needs a page count: " + text};
}

const VerbRegistrar kPdfJoin{
    {"pdf-join",
     "pdf-join OUT IN... [--bg BG...] [--group N]  join PDF files, backgrounds laid under, the "
     "page tree in groups of N pages (default 50, 0 flat)",
     [](std::span<const std::string> args) {
         if (args.empty()) {
             throw VerbError{"expected OUT and at least one IN"};
         }
         // An option in OUT's place would become the name of the file written.
         if (args[0].starts_with("--")) {
             throw VerbError{"expected OUT before the options, not " + args[0]};
         }
         std::vector<std::string> inputs;
         std::vector<std::string> backgrounds;
         // Grouped by default: readers page through a flat tree of many thousand pages
         // slowly; --group 0 keeps it flat.
         std::size_t group = kDefaultGroup;
         // Once set, it stays set: every later plain argument is a background. OUT a b --bg x
         // --group 10 y gives inputs a and b, backgrounds x and y, and groups of 10.
         bool inBackgrounds = false;
         for (std::size_t i = 1; i < args.size(); ++i) {
             if (args[i] == "--bg") {
                 inBackgrounds = true;
             } else if (args[i] == "--group") {
                 // Steps onto the value, so that the count is not taken for a file name on the
                 // next round.
                 if (++i == args.size()) {
                     throw VerbError{"--group needs a page count"};
                 }
                 group = groupSize(args[i]);
             } else if (args[i].starts_with("--")) {
                 throw VerbError{"unknown option " + args[i]};
             } else if (inBackgrounds) {
                 backgrounds.push_back(args[i]);
             } else {
                 inputs.push_back(args[i]);
             }
         }
         if (inputs.empty()) {
             throw VerbError{"expected at least one IN"};
         }
         const auto result = qv::joinPDFFiles(inputs, backgrounds, group, args[0]);
         if (!result.written) {
             throw VerbError{result.error};
         }
         return 0;
     }}};

} // namespace
