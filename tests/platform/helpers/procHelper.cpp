// Child program for the process runner tests. The first argument picks what it does:
//   args ...      writes every further argument followed by a NUL byte to stdout
//   flood N M     writes N bytes to stdout and M bytes to stderr, interleaved
//   fds           writes the open descriptors >= 3 (one per line) to stdout
//   stdin         writes the number of bytes read from stdin to stdout
//   sleep S       sleeps S seconds, then writes "woke"
//   exit N        exits with status N after writing "bye" to stderr
//   write FILE .. writes every further argument followed by a NUL byte to FILE
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

std::size_t number(const char* text) {
    std::size_t value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) {
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void writeText(int fd, std::string_view text) {
    writeAll(fd, text.data(), text.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::string_view mode = argv[1];
    if (mode == "args") {
        for (int i = 2; i < argc; ++i) {
            writeAll(1, argv[i], std::strlen(argv[i]) + 1);
        }
    } else if (mode == "write" && argc >= 3) {
        std::FILE* file = std::fopen(argv[2], "wb");
        if (file == nullptr) {
            return 3;
        }
        for (int i = 3; i < argc; ++i) {
            std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
        }
        std::fclose(file);
    } else if (mode == "flood" && argc >= 4) {
        std::size_t out = number(argv[2]);
        std::size_t err = number(argv[3]);
        std::string chunk(4096, '\0');
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            chunk[i] = static_cast<char>('a' + i % 26);
        }
        while (out > 0 || err > 0) {
            const std::size_t o = out < chunk.size() ? out : chunk.size();
            writeAll(1, chunk.data(), o);
            out -= o;
            const std::size_t e = err < chunk.size() ? err : chunk.size();
            writeAll(2, chunk.data(), e);
            err -= e;
        }
    } else if (mode == "fds") {
        DIR* dir = ::opendir("/proc/self/fd");
        if (dir == nullptr) {
            return 3;
        }
        const int own = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            const auto fd = number(entry->d_name);
            if (fd >= 3 && static_cast<int>(fd) != own) {
                writeText(1, std::string(entry->d_name) + "\n");
            }
        }
        ::closedir(dir);
    } else if (mode == "stdin") {
        char buffer[4096];
        std::size_t total = 0;
        ssize_t n = 0;
        while ((n = ::read(0, buffer, sizeof buffer)) > 0) {
            total += static_cast<std::size_t>(n);
        }
        writeText(1, std::to_string(total));
    } else if (mode == "sleep" && argc >= 3) {
        std::this_thread::sleep_for(std::chrono::seconds(number(argv[2])));
        writeText(1, "woke");
    } else if (mode == "exit" && argc >= 3) {
        writeText(2, "bye");
        return static_cast<int>(number(argv[2]));
    } else {
        return 2;
    }
    return 0;
}
