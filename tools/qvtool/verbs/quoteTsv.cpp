// qvtool quote-tsv FILE: the file's tab-separated text with the cells that hold a double quote
// quoted, as the data table's quoting writes it.

#include "Verb.h"

#include "datasource/MyTabData.h"
#include "datasource/TabDataLimits.h"
#include "foundation/textUtils.h"
#include "platform/core/fileSystem.h"

#include <cstdio>
#include <string>

namespace {

// The checks all come before the one write to standard output, so a refused file prints no partial
// text.
int runQuoteTsv(std::span<const std::string> args) {
    if (args.size() != 1) {
        throw VerbError{"expects one FILE"};
    }
    const std::string& path = args[0];
    const auto info = plat::fileInfo(path);
    // A directory, or anything else that is not a plain file, is reported in the same way as a
    // missing path.
    if (!info || info->kind != plat::FileKind::kFile) {
        throw VerbError{"no such file: " + path};
    }
    // The size is compared before the file is read, so an oversized one is refused without being
    // loaded; a file of exactly the limit passes.
    const std::uint64_t limit = qv::TabDataLimits().maxFileBytes;
    if (info->size > limit) {
        throw VerbError{path + " has more than " + std::to_string(limit) + " bytes"};
    }
    const auto text = qv::stringWithContentsOfFile(path);
    if (!text) {
        throw VerbError{"cannot read " + path};
    }
    const auto quoted = qv::MyTabData::stringWithQuotedStrings(*text);
    if (!quoted) {
        throw VerbError{"cell counts differ"};
    }
    // The text is written by its length and without an added newline, so the output is exactly the
    // quoted text, even if it holds zero bytes.
    std::fwrite(quoted->data(), 1, quoted->size(), stdout);
    return 0;
}

const VerbRegistrar kQuoteTsv{{"quote-tsv",
                               "quote-tsv FILE          print FILE's tab-separated text, cells "
                               "holding a double quote quoted, lines joined by CR",
                               runQuoteTsv}};

} // namespace
