#include "platform/pdf/postScript.h"

#include "platform/core/detail/UniqueFd.h"
#include "platform/core/rawWrite.h"
#include "platform/core/standardFolders.h"
#include "platform/pdf/detail/ghostscript.h"

#include <cstdlib>
#include <unistd.h>

namespace plat::pdf {

namespace {

// Removes the file when the conversion is over.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() { ::unlink(path_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

std::optional<std::string> postScriptToPDF(std::string_view program,
                                           const ConversionLimits& limits) {
    // Ghostscript reads a file (its standard input is closed): the program goes to the user's
    // private temporary folder, under a name no one else can choose.
    const auto folder = privateTemporaryFolder();
    if (!folder) {
        return std::nullopt;
    }
    std::string name = *folder + "/ps-XXXXXX";
    plat::detail::UniqueFd fd(::mkstemp(name.data()));
    if (!fd) {
        return std::nullopt;
    }
    const TemporaryFile input(name);
    if (!writeAllToFd(fd.get(), program) || ::close(fd.release()) != 0) {
        return std::nullopt;
    }
    return detail::runGhostscript("pdfwrite", {}, input.path(), limits.timeLimit,
                                  limits.maxOutputBytes);
}

} // namespace plat::pdf
