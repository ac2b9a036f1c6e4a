/*
 * Sets up a private folder tree for a test run and offers small file helpers on top of it. The
 * constructor makes the folder, remembers it in a file-wide variable and redirects the environment
 * variables; makeTempDir builds on that variable, so an environment has to exist first. The
 * destructor removes the whole tree.
 */
#include "support/TestEnvironment.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace qvtest {

namespace {

// Lets the free functions reach the root without an environment object; empty until one is
// constructed.
std::filesystem::path gRoot;

} // namespace

TestEnvironment::TestEnvironment() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qvtest-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create the test folder");
    }
    root_ = buffer.data();
    gRoot = root_;
    std::filesystem::create_directories(root_ / "home" / "Documents");
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "tmp");
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
}

TestEnvironment::~TestEnvironment() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

const std::filesystem::path& TestEnvironment::root() {
    return gRoot;
}

std::filesystem::path makeTempDir(const std::string& label) {
    // The number makes folders with the same label distinct, also across threads: "syslog" may
    // give "syslog-1" and later "syslog-2".
    static std::atomic<int> counter{0};
    auto dir = gRoot / "work" / (label + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dir);
    return dir;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces earlier content. The parent folder has to exist, as the stream does not create it.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace qvtest
