/*
 * Builds an empty PDF document in memory and writes it to the single path given. A wrong argument
 * count or a failed write ends in a VerbError; otherwise the exit code is 0.
 */
#include "Verb.h"

#include "pdf/MyPDFDoc.h"

namespace {

const VerbRegistrar kPdfNew{{"pdf-new",
                             "pdf-new OUT             write a new empty PDF document to OUT",
                             [](std::span<const std::string> args) {
                                 if (args.size() != 1) {
                                     throw VerbError{"expected one argument: OUT"};
                                 }
                                 if (!qv::MyPDFDoc::pdfDoc()->writeToFile(args[0])) {
                                     throw VerbError{"cannot write " + args[0]};
                                 }
                                 return 0;
                             }}};

} // namespace
