#include "Verb.h"

#include "foundation/textUtils.h"

#include <cstdio>

namespace {

// Prints a file's text as the data table reader sees it.
int runDecode(std::span<const std::string> args) {
    if (args.size() != 1) {
        throw VerbError{"expects one FILE"};
    }
    const auto text = qv::stringWithContentsOfFile(args[0]);
    if (!text) {
        throw VerbError{"cannot read " + args[0]};
    }
    std::fwrite(text->data(), 1, text->size(), stdout);
    return 0;
}

const VerbRegistrar kDecode{
    {"decode", "decode FILE             print FILE's text as the data reader decodes it",
     runDecode}};

} // namespace
