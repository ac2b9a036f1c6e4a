/*
 * Has makePDFDoc write the sample PDF and prints the path it returns; an empty path means the file
 * could not be written.
 */
#include "Verb.h"

#include "pdf/documentEdits.h"

#include <iostream>

namespace {

const VerbRegistrar kPdfSample{
    {"pdf-sample", "pdf-sample              write the 100-page sample PDF; prints its path",
     [](std::span<const std::string> args) {
         if (!args.empty()) {
             throw VerbError{"expected no arguments"};
         }
         const std::string path = qv::makePDFDoc();
         if (path.empty()) {
             throw VerbError{"cannot write the sample PDF"};
         }
         std::cout << path << '\n';
         return 0;
     }}};

} // namespace
