/*
 * Runs a printf-like formatter through a table of formats and checks that missing, mismatched or
 * surplus arguments give a fixed, harmless text.
 */
#include "foundation/detail/plainFormat.h"

#include <gtest/gtest.h>

namespace {

using qv::detail::plainFormat;

TEST(PlainFormat, ConversionsAndMismatches) {
    // The results are computed while the table is built. The width case stores just "ok" or "big",
    // so that a failure does not print a huge text; 201 characters is the most it accepts.
    const struct {
        const char* label;
        std::string got;
        std::string expected;
    } cases[] = {
        {"object and int", plainFormat("%@: %d", "err", 5), "err: 5"},
        {"missing argument", plainFormat("%@ %s %d %.1f"), "(null) (null) 0 0.0"},
        {"text given to %d", plainFormat("%d", "seven"), "0"},
        {"nil text", plainFormat("%@", static_cast<const char*>(nullptr)), "(null)"},
        {"lengths ignored", plainFormat("[%zd %ld %lld]", 3, 4L, 5LL), "[3 4 5]"},
        {"precision and width", plainFormat("%5.2f|%-4s|%04d", 3.14159, "ab", 7),
         " 3.14|ab  |0007"},
        {"percent", plainFormat("100%%"), "100%"},
        {"unknown conversion kept", plainFormat("%k %d", 1), "%k 1"},
        {"trailing percent", plainFormat("a%"), "a%"},
        {"huge width capped", plainFormat("%999999999d", 1).size() <= 201 ? "ok" : "big", "ok"},
        {"extra arguments ignored", plainFormat("%d", 1, 2), "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.got, c.expected);
    }
}

} // namespace
