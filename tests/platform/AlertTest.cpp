/*
 * Checks that a modal alert is answered by whichever driver is current, without showing a window.
 * A test installs a driver through a ScopedDriver, runs alerts built from requests, and then reads
 * the driver's transcript for what was asked, answered and reported. Scripted answers have to be
 * queued before the alert that uses them, and the previous driver comes back when the scope ends.
 */
#include "platform/ui/Alert.h"

#include "platform/ui/DefaultDriver.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"
#include "platform/ui/sound.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using plat::Alert;
using plat::AlertButton;
using plat::AlertRequest;

// Two calls with the same key give equal requests, which lets a test compare a recorded alert with
// a fresh one. The key is moved last because the message is built from it first.
AlertRequest question(std::string key) {
    AlertRequest r;
    r.message = "Really " + key + "?";
    r.informativeText = "more";
    r.buttons = {"Yes", "No", "Cancel"};
    r.iconPath = "/icons/Tsvr.png";
    r.windowTitle = "Quorvane";
    r.key = std::move(key);
    return r;
}

TEST(Alert, DefaultDriverTakesTheDefaultButtonAndRecords) {
    auto driver = std::make_shared<plat::DefaultDriver>();
    plat::ScopedDriver scope(driver);
    EXPECT_EQ(Alert(question("quit")).runModal(), AlertButton::kFirst);
    plat::beep();
    ASSERT_EQ(driver->transcript().alerts().size(), 1u);
    EXPECT_EQ(driver->transcript().alerts()[0], question("quit"));
    EXPECT_EQ(driver->transcript().beepCount(), 1u);
    EXPECT_EQ(driver->transcript().toText(), "alert [quit]: Really quit? | more -> Yes\nbeep\n");
}

TEST(Alert, ScriptedDriverAnswersInOrder) {
    auto driver = std::make_shared<plat::ScriptedDriver>();
    driver->setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
    // A pattern can match the key or the message: "quit" is the first alert's key, while "Really"
    // appears only in the second one's text.
    driver->expectAlert(AlertButton::kThird, "quit").expectAlert(AlertButton::kSecond, "Really");
    plat::ScopedDriver scope(driver);
    EXPECT_EQ(Alert(question("quit")).runModal(), AlertButton::kThird);
    EXPECT_EQ(Alert(question("save")).runModal(), AlertButton::kSecond);
    EXPECT_EQ(driver->pendingSteps(), 0u);
    EXPECT_TRUE(driver->transcript().errors().empty());
}

TEST(Alert, ScriptedDriverReportsWhatItDidNotExpect) {
    std::vector<std::string> failures;
    auto driver = std::make_shared<plat::ScriptedDriver>();
    driver->setFailureHandler([&](const std::string& what) { failures.push_back(what); });
    plat::ScopedDriver scope(driver);

    // Nothing is scripted yet, so the failure is reported and the default button is taken.
    EXPECT_EQ(Alert(question("quit")).runModal(), AlertButton::kFirst);
    driver->expectAlert(AlertButton::kSecond, "open");
    // The mismatch uses up the "open" step: verifyDone later reports only "never", for three
    // failures in all.
    EXPECT_EQ(Alert(question("quit")).runModal(), AlertButton::kFirst);
    driver->expectAlert(AlertButton::kSecond, "never");
    driver->verifyDone();

    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0], "unexpected alert [quit] Really quit?");
    EXPECT_EQ(failures[1], "expected alert matching \"open\", got alert [quit] Really quit?");
    EXPECT_EQ(failures[2], "scripted step never happened: alert matching \"never\"");
    EXPECT_EQ(driver->transcript().errors(), failures);
}

TEST(Alert, AnswerBeyondTheButtonsCountsAsDefault) {
    auto driver = std::make_shared<plat::ScriptedDriver>();
    // Without a pattern the step accepts an alert of any text.
    driver->expectAlert(AlertButton::kThird);
    plat::ScopedDriver scope(driver);
    AlertRequest plain;
    plain.message = "Done";
    // A request with no buttons shows a single "OK", so the scripted third button does not exist
    // and the first is returned.
    EXPECT_EQ(plain.shownButtons(), std::vector<std::string>{"OK"});
    EXPECT_EQ(Alert(plain).runModal(), AlertButton::kFirst);
}

TEST(Alert, ScopedDriverRestoresThePrevious) {
    plat::Driver* before = &plat::Driver::current();
    {
        plat::ScopedDriver scope(std::make_shared<plat::DefaultDriver>());
        EXPECT_NE(&plat::Driver::current(), before);
    }
    EXPECT_EQ(&plat::Driver::current(), before);
}

} // namespace
