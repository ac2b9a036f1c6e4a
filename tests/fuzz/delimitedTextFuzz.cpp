// Fuzz target for the delimited-text reader. Byte 0 picks the separator and the mode (records or
// key-value); the rest is the text.

#include "datasource/DataSourceError.h"
#include "datasource/MyTabData.h"
#include "datasource/delimitedText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    constexpr std::array<char, 4> kSeparators = {'\t', ',', ';', '@'};
    const char separator = kSeparators[data[0] & 3];
    const bool keyValueMode = (data[0] & 4) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    qv::TabDataLimits limits;
    limits.maxColumns = 256;
    limits.maxCellsPerLine = 4096;
    limits.maxRecordCells = 1 << 16;
    try {
        const auto lines = qv::tokenizeDelimitedText(text, separator, limits);
        if (lines.empty()) {
            __builtin_trap(); // the tokenizer always ends the last line
        }
        auto table = qv::MyTabData::create(limits);
        if (keyValueMode) {
            table->setKeyValues(plat::Value::dictionary());
        }
        table->setupWithString(text);
        static_cast<void>(table->numberOfRows());
        static_cast<void>(table->description());
    } catch (const qv::DataSourceError&) {
        // input past the limits, or a short key-value line: a clear error is the answer
    }
    return 0;
}
