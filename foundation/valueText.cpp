/*
 * Turns numbers into text and back, mostly by handing over to the platform's formatters and the
 * detail readers, and adds zero trimming and the current month's name.
 */
#include "foundation/textUtils.h"

#include "foundation/detail/numberText.h"
#include "platform/core/numberText.h"

#include <ctime>

namespace qv {

std::string stringWithInteger(std::int64_t value) {
    return plat::formatInteger(value);
}

plat::Value numberWithInteger(std::int64_t value) {
    return plat::Value(value);
}

std::string stringWithFloat(double value) {
    return plat::formatDouble(value);
}

std::int64_t integerWithString(std::string_view text) {
    return detail::readDecimalInteger(text);
}

double floatWithString(std::string_view text) {
    // Widening does not restore precision: "0.1" comes back as the nearest float, about
    // 0.1000000015.
    return static_cast<double>(detail::readLenientFloat(text));
}

std::string stringByTrimmingTrailingZeros(std::string_view text) {
    // Without this test "100" would shrink to "1". In "10.0" the point stops the zero loop,
    // leaving "10".
    if (text.find('.') == std::string_view::npos) {
        return std::string(text);
    }
    while (!text.empty() && text.back() == '0') {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.back() == '.') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string monthName(const std::string& localeId) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    // tm_mon counts from 0, so January is passed as 1.
    return plat::standaloneMonthName(localeId, parts.tm_mon + 1);
}

} // namespace qv
