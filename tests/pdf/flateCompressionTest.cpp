/*
 * Compresses texts from empty to three million bytes with compressedData, then uses zlib itself
 * both to unpack the result and to give a reference size.
 */
#include "pdf/flateCompression.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

std::string inflated(const std::string& packed, std::size_t size) {
    // The spare byte keeps the buffer non-empty for size 0 and lets data that is one byte too long
    // show up in the length.
    std::string out(size + 1, '\0');
    uLongf length = static_cast<uLongf>(out.size());
    const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                  reinterpret_cast<const Bytef*>(packed.data()),
                                  static_cast<uLong>(packed.size()));
    EXPECT_EQ(result, Z_OK);
    out.resize(length);
    return out;
}

// The table is sized to the data; every size must still give the standard header and the data
// back, and text must shrink as it does with zlib's defaults.
TEST(FlateCompression, EverySizeRoundTripsWithTheStandardHeader) {
    std::string text;
    for (int line = 0; text.size() < 3'000'000; ++line) {
        text += "(Chunk 7 page 3 line " + std::to_string(line) + ": Dear customer, ...) '\n";
    }
    for (const std::size_t size : {0u, 1u, 63u, 64u, 2'000u, 70'000u, 3'000'000u}) {
        SCOPED_TRACE(size);
        const std::string data = text.substr(0, size);
        const auto packed = qv::compressedData(data);
        ASSERT_TRUE(packed.has_value());
        ASSERT_GE(packed->size(), 2u);
        EXPECT_EQ(packed->substr(0, 2), "\x78\x9C");
        EXPECT_EQ(inflated(*packed, size), data);
        // Starts as the worst-case bound to size the buffer; compress then replaces it with the
        // real length.
        uLongf defaultLength = compressBound(static_cast<uLong>(size));
        std::string reference(defaultLength, '\0');
        ASSERT_EQ(compress(reinterpret_cast<Bytef*>(reference.data()), &defaultLength,
                           reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(size)),
                  Z_OK);
        // The result may exceed zlib's default by 2 percent plus two bytes: 1000 bytes there allow
        // 1022 here.
        EXPECT_LE(packed->size(), defaultLength + defaultLength / 50 + 2);
    }
}

} // namespace
