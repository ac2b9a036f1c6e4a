#pragma once

#include <filesystem>
#include <string>

namespace qvtest {

// Owns a fresh folder and points HOME, XDG_CONFIG_HOME and TMPDIR into it for its lifetime;
// removes the folder at the end.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    static const std::filesystem::path& root();

private:
    std::filesystem::path root_;
};

// A new empty folder below the test environment's root, unique per call.
std::filesystem::path makeTempDir(const std::string& label = "t");

// Reads and writes whole files as bytes.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace qvtest
