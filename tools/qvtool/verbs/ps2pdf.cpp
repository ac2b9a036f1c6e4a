/*
 * Turns a PostScript file into a PDF file, holding the whole program and the whole result in
 * memory. The output is written last, so a failed read or conversion leaves OUT.pdf untouched.
 */
#include "Verb.h"

#include "pdf/pdfImaging.h"
#include "platform/core/fileSystem.h"

#include <fstream>
#include <sstream>

namespace {

int ps2pdf(std::span<const std::string> args) {
    if (args.size() != 2) {
        throw VerbError{"expected two arguments: IN.ps OUT.pdf"};
    }
    std::ifstream in(args[0], std::ios::binary);
    std::ostringstream program;
    // Inserting a stream buffer that yields no characters sets the failbit, so an empty input file
    // is also reported as unreadable.
    if (!in || !(program << in.rdbuf())) {
        throw VerbError{"cannot read " + args[0]};
    }
    const auto pdf = qv::pdfDataWithPSData(program.str());
    if (!pdf) {
        throw VerbError{"cannot convert " + args[0] + " to PDF"};
    }
    if (!plat::writeFileAtomically(args[1], *pdf)) {
        throw VerbError{"cannot write " + args[1]};
    }
    return 0;
}

const VerbRegistrar kPs2pdf{
    {"ps2pdf", "ps2pdf IN.ps OUT.pdf    convert a PostScript program to PDF", ps2pdf}};

} // namespace
