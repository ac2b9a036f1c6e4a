// The command line's policy driver: fixed answers to the run's questions, refusals by name,
// alerts' texts on the error stream.
#include "platform/ui/PolicyDriver.h"

#include "platform/ui/AlertRequest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using plat::AlertButton;
using plat::PolicyDriver;

plat::AlertRequest alert(const std::string& key, std::string informative = {}) {
    plat::AlertRequest request;
    request.message = "text of " + key;
    request.informativeText = std::move(informative);
    request.key = key;
    request.buttons = {"yes", "no"};
    return request;
}

TEST(PolicyDriver, AnswersTheRunsQuestionsAsTheOptionsSay) {
    const struct {
        const char* label;
        bool yes;
        std::string key;
        AlertButton answer;
        bool stopped;
        bool refused;
    } cases[] = {
        {"processed, without --yes", false, "processedErr", AlertButton::kSecond, false, false},
        {"processed, with --yes", true, "processedErr", AlertButton::kFirst, false, false},
        {"missing placeholders, without --yes", false, "missingPHErr", AlertButton::kSecond, false,
         false},
        {"missing placeholders, with --yes", true, "missingPHErr", AlertButton::kFirst, false,
         false},
        {"an overset stops even with --yes", true, "oversetErr", AlertButton::kSecond, true, false},
        {"a missing image stops", false, "missingImgErr", AlertButton::kSecond, true, false},
        {"too many pages refuses", false, "tooManyPages", AlertButton::kFirst, false, true},
        {"any other alert gets its default", false, "invalidDataSrc", AlertButton::kFirst, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::ostringstream err;
        PolicyDriver::Policy policy;
        policy.yes = c.yes;
        PolicyDriver driver(policy, err, false);
        EXPECT_EQ(driver.runAlert(alert(c.key, "Nome, Nome")), c.answer);
        EXPECT_EQ(driver.stoppedAtReport(), c.stopped);
        EXPECT_EQ(driver.refusals().empty(), !c.refused);
        EXPECT_EQ(err.str(), "text of " + c.key + "\nNome, Nome\n");
    }
}

} // namespace
