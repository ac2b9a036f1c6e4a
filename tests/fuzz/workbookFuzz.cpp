// Fuzz target for the workbook application's reader: the input is a workbook archive; every
// sheet is asked for its used range and its picture cells under small limits.

#include "platform/script/CellFormatter.h"
#include "platform/script/FormatLocale.h"
#include "platform/script/Workbook.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/qvfuzz-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        return 0;
    }
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    plat::WorkbookLimits limits;
    limits.maxMemberBytes = 1 << 20;
    limits.maxOpenBytes = 4 << 20;
    limits.maxSharedStrings = 1 << 12;
    limits.maxAnswerCells = 1 << 16;
    try {
        if (written) {
            auto book = plat::Workbook::open(path, limits);
            const plat::CellFormatter format(plat::FormatLocale::forLocales("C", "C"),
                                             book->date1904());
            for (std::size_t i = 0; i < book->sheetNames().size(); ++i) {
                try {
                    static_cast<void>(book->displayedText(i, "A1:", format));
                    static_cast<void>(book->pictureCells(i, format));
                } catch (const std::runtime_error&) {
                    // one sheet past a limit or broken: the others are still asked
                }
            }
        }
    } catch (const std::runtime_error&) {
        // not a workbook, or past a limit: a clear error is the answer
    }
    ::unlink(path.c_str());
    return 0;
}
