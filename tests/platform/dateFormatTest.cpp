/*
 * Checks how dateLocaleId picks a locale from the environment: LC_ALL comes first, then LC_TIME,
 * then LANG.
 */
#include "platform/core/dateFormat.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(DateFormat, LocaleComesFromLcAllLcTimeOrLang) {
    // An empty variable is passed over like a missing one. Encoding and modifier are cut off, so
    // en_GB.UTF-8@euro gives en_GB, while C ends the search even if LANG names a language.
    struct Case {
        const char* label;
        const char* all;
        const char* time;
        const char* lang;
        const char* locale;
    };
    const Case cases[] = {
        {"LC_ALL first", "de_DE.UTF-8", "fr_FR", "en_GB", "de_DE"},
        {"then LC_TIME", "", "fr_FR.UTF-8", "en_GB", "fr_FR"},
        {"then LANG", nullptr, nullptr, "en_GB.UTF-8@euro", "en_GB"},
        {"C is the POSIX locale", "C", nullptr, "de_DE", "en_US_POSIX"},
        {"C.UTF-8 as well", nullptr, "C.UTF-8", "de_DE", "en_US_POSIX"},
        {"nothing set", nullptr, nullptr, nullptr, "en_US_POSIX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The three guards are named locals, so their settings last until the check below is done.
        qvtest::ScopedEnv all("LC_ALL", c.all);
        qvtest::ScopedEnv time("LC_TIME", c.time);
        qvtest::ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(plat::dateLocaleId(), c.locale);
    }
}

} // namespace
