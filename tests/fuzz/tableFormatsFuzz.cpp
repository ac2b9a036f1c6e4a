// Fuzz target for the data table's XML and JSON readers and its quoting of tab-separated text.
// Byte 0 picks the reader (0 XML, 1 JSON, 2 quoting); the rest is the file's bytes.

#include "datasource/MyTabData.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int reader = data[0] % 3;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (reader == 2) {
        const auto quoted = qv::MyTabData::stringWithQuotedStrings(bytes);
        if (quoted && quoted->ends_with('\r')) {
            __builtin_trap(); // the lines are joined without a final CR
        }
        return 0;
    }
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("qv-tableFormats-" + std::to_string(getpid())))
            .string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    qv::TabDataLimits limits;
    limits.maxFileBytes = 1 << 20;
    auto table = qv::MyTabData::create(limits);
    reader == 0 ? table->setupWithXMLData(path) : table->setupWithJSONData(path);
    const plat::Value records = table->rows();
    for (const plat::Value& record : records.items()) {
        for (const auto& [name, value] : record.entries()) {
            if (!value.isString()) {
                __builtin_trap(); // a record holds texts only
            }
        }
    }
    static_cast<void>(table->jsonStr());
    static_cast<void>(table->description());
    std::filesystem::remove(path);
    return 0;
}
