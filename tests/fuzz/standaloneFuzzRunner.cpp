// Replays a corpus through a libFuzzer-style target without libFuzzer, so every build and
// every ctest run exercises the seeds and past crashers under the sanitizers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << file << '\n';
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::uint8_t> data(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.begin());
    // Through a copy of exactly the input's size, so the sanitizers see reads past its end.
    LLVMFuzzerTestOneInput(data.data(), data.size());
    return true;
}

} // namespace

// Arguments are files or folders; a folder contributes every regular file in it, in name order.
int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::directory_iterator(arg, ec)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        } else if (fs::is_regular_file(arg, ec)) {
            files.push_back(arg);
        } else {
            std::cerr << "no such corpus: " << arg << '\n';
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "fuzz") << " FILE-OR-FOLDER...\n";
        return 2;
    }
    for (const auto& f : files) {
        if (!replay(f)) {
            return 1;
        }
    }
    std::cout << "replayed " << files.size() << " inputs\n";
    return 0;
}
