/*
 * Checks that a date turns into the right text for a style, for the locale in the environment and
 * for the local time zone. The tests pin environment variables through ScopedEnv objects, then
 * call qv::dateString or qv::addDateString and compare the exact text. Those objects are locals,
 * so a setting lasts to the end of its block and must be in place before the call that depends on
 * it.
 */
#include "foundation/dateStrings.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using plat::DateStyle;

// 2025-01-02 12:00:00 UTC.
constexpr plat::Value::Date kSecondOfJanuary{1735819200};

TEST(DateString, StylesInTwoLocales) {
    qvtest::ScopedEnv tz("TZ", "UTC");
    qvtest::ScopedEnv time("LC_TIME", nullptr);
    qvtest::ScopedEnv lang("LANG", nullptr);
    struct Case {
        const char* locale;
        DateStyle style;
        const char* text;
    };
    const Case cases[] = {
        {"en_US.UTF-8", DateStyle::kNone, ""},
        {"en_US.UTF-8", DateStyle::kShort, "1/2/25"},
        {"en_US.UTF-8", DateStyle::kMedium, "Jan 2, 2025"},
        {"en_US.UTF-8", DateStyle::kLong, "January 2, 2025"},
        {"en_US.UTF-8", DateStyle::kFull, "Thursday, January 2, 2025"},
        {"de_DE.UTF-8", DateStyle::kNone, ""},
        {"de_DE.UTF-8", DateStyle::kShort, "02.01.25"},
        {"de_DE.UTF-8", DateStyle::kMedium, "02.01.2025"},
        {"de_DE.UTF-8", DateStyle::kLong, "2. Januar 2025"},
        {"de_DE.UTF-8", DateStyle::kFull, "Donnerstag, 2. Januar 2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(static_cast<int>(c.style)));
        // LC_ALL outranks LC_TIME and LANG, so this one variable picks the locale. It is set anew
        // for each row and ends with the iteration.
        qvtest::ScopedEnv all("LC_ALL", c.locale);
        EXPECT_EQ(qv::dateString(c.style, kSecondOfJanuary), c.text);
    }
}

// One instant is formatted twice in the same process, so the zone has to be looked up at each
// call. A zone remembered from the UTC block would give 02.01.2025 again.
TEST(DateString, LocalTimeZoneDecidesTheDay) {
    qvtest::ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    // 2025-01-02 23:30 UTC is already the 3rd in Berlin.
    const plat::Value::Date lateEvening{1735860600};
    {
        qvtest::ScopedEnv tz("TZ", "UTC");
        EXPECT_EQ(qv::dateString(DateStyle::kMedium, lateEvening), "02.01.2025");
    }
    qvtest::ScopedEnv tz("TZ", "Europe/Berlin");
    EXPECT_EQ(qv::dateString(DateStyle::kMedium, lateEvening), "03.01.2025");
}

TEST(DateString, NilIsToday) {
    qvtest::ScopedEnv all("LC_ALL", "en_US.UTF-8");
    // The text is taken both before and after the reference time, because midnight may pass in
    // between; then only one of the two equals today.
    const std::string before = qv::dateString(DateStyle::kFull, std::nullopt);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string today =
        plat::formatDate({std::chrono::duration<double>(now).count()}, DateStyle::kFull, "en_US");
    const std::string after = qv::dateString(DateStyle::kFull, std::nullopt);
    EXPECT_FALSE(today.empty());
    EXPECT_TRUE(today == before || today == after) << today << " / " << before;
    EXPECT_EQ(qv::dateString(DateStyle::kNone, std::nullopt), "");
}

TEST(DateString, AddDateStringStoresTheText) {
    qvtest::ScopedEnv tz("TZ", "UTC");
    qvtest::ScopedEnv all("LC_ALL", "en_US.UTF-8");
    plat::Value dict = plat::Value::dictionary({{"inner", plat::Value::dictionary()}});
    qv::addDateString(dict, "date", kSecondOfJanuary, DateStyle::kLong);
    // The dot makes this a path: the text lands under "day" in the dictionary stored at "inner".
    qv::addDateString(dict, "inner.day", kSecondOfJanuary, DateStyle::kShort);
    EXPECT_EQ(dict.get("date").stringValue(), "January 2, 2025");
    EXPECT_EQ(dict.get("inner").get("day").stringValue(), "1/2/25");
}

} // namespace
