/*
 * Checks the log file and its echo: where the file is put, how old contents are trimmed, what the
 * header and the lines look like, and when nothing may be written. Each test points HOME to a
 * temporary folder and starts with logging off. setupLog then creates the file and switches
 * logging on, and the tests read the file back or look at the echoed text, which a sink collects
 * in a string. The logging switches, the sink and HOME belong to the whole process, so TearDown
 * puts them back.
 */
#include "foundation/log.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

const std::string kSeparator = std::string(73, '-') + "\n";
const std::regex kHeader(R"(\d\d/\d\d/\d\d, \d\d:\d\d: Quorvane 7\.20, Host 2019\n)");
// Group 1 is the time and group 2 the message. The dot does not match a line break, so a message
// of several lines gives just its first one.
const std::regex kLine(R"((\d\d:\d\d:\d\d\.\d\d\d): Quorvane::(.*)\n)");

// Each test starts with logging off and its own Documents folder.
class LogTest : public testing::Test {
protected:
    void SetUp() override {
        home_ = qvtest::makeTempDir("home");
        oldHome_ = std::getenv("HOME");
        setenv("HOME", home_.c_str(), 1);
        qv::setLogging(false, false);
        qv::setLogEchoSinkForTesting([this](std::string_view s) { echoed_ += s; });
    }
    void TearDown() override {
        qv::setLogging(false, false);
        // The sink captured this fixture, so it must be taken out before the fixture is destroyed.
        qv::setLogEchoSinkForTesting(nullptr);
        setenv("HOME", oldHome_.c_str(), 1);
    }
    fs::path logPath() const { return home_ / "Documents" / "Quorvane.txt"; }
    std::string logText() const { return qvtest::readFile(logPath()); }
    // The message texts of the log lines after the header.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        // Kept in a named variable because the regex iterators point into the string while the
        // loop runs.
        const std::string text = logText();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kLine);
             it != std::sregex_iterator(); ++it) {
            out.push_back((*it)[2]);
        }
        return out;
    }

    fs::path home_;
    std::string oldHome_;
    std::string echoed_;
};

TEST_F(LogTest, OffWritesAndPrintsNothing) {
    qv::setupLog(true, 0, std::nullopt);
    const std::string before = logText();
    // Logging is off but echo is asked for, and still nothing is echoed: the echo depends on
    // logging being on.
    qv::setLogging(false, true);
    qv::MyLog("%@ %d", "x", 5);
    qv::logError(5);
    qv::writeLog(std::string("raw"));
    qv::MyLog1("echo %d", 1);
    EXPECT_EQ(logText(), before);
    EXPECT_EQ(echoed_, "");
}

TEST_F(LogTest, RemoveOldStartsWithTheHeader) {
    fs::create_directories(home_ / "Documents");
    qvtest::writeFile(logPath(), "old contents\n");
    qv::setupLog(true, 4096, std::nullopt);
    // The pattern has to match the whole file, so this also proves that the old contents are gone,
    // although they would have fitted into the 4096 bytes.
    EXPECT_TRUE(std::regex_match(logText(), kHeader)) << logText();
    EXPECT_EQ(qv::getLogPath(), logPath().string());
}

TEST_F(LogTest, TrimKeepsTheLastBytesThenSeparatorAndHeader) {
    fs::create_directories(home_ / "Documents");
    std::string old;
    for (int i = 0; i < 10000; ++i) {
        // The digits shift by one or fall back with each thousand, so the text is not one simple
        // repetition and a cut at a wrong place shows up. The kept part starts at 5904, which is 4
        // + 5 % 3 = 6, the character '6'.
        old += static_cast<char>('0' + i % 10 + (i / 1000) % 3);
    }
    qvtest::writeFile(logPath(), old);
    qv::setupLog(false, 4096, std::nullopt);
    const std::string text = logText();
    // Stops the test here on a short file, as substr below throws when its start lies past the
    // end.
    ASSERT_GT(text.size(), 4096u + kSeparator.size());
    EXPECT_EQ(text.substr(0, 4096), old.substr(10000 - 4096));
    EXPECT_EQ(text.substr(4096, kSeparator.size()), kSeparator);
    EXPECT_TRUE(std::regex_match(text.substr(4096 + kSeparator.size()), kHeader));
}

TEST_F(LogTest, MaximumZeroRemovesTheOldFileButKeepsTheSeparator) {
    fs::create_directories(home_ / "Documents");
    qvtest::writeFile(logPath(), "old contents\n");
    // With a limit of 0 no old byte survives, yet the separator is still written, unlike in a run
    // that asks for the old file to be removed.
    qv::setupLog(false, 0, std::nullopt);
    const std::string text = logText();
    ASSERT_EQ(text.substr(0, kSeparator.size()), kSeparator);
    EXPECT_TRUE(std::regex_match(text.substr(kSeparator.size()), kHeader));
}

TEST_F(LogTest, SmallFileIsLeftAloneAndSubfolderIsMade) {
    qv::setupLog(true, 100, std::string("Logs"));
    EXPECT_EQ(qv::getLogPath(), (home_ / "Documents" / "Logs" / "Quorvane.txt").string());
    const auto size = fs::file_size(*qv::getLogPath());
    // The file holds only its header, far below the limit, so clearing must not change its size.
    qv::clearLog(100000);
    EXPECT_EQ(fs::file_size(*qv::getLogPath()), size);
}

TEST_F(LogTest, LinesCarryTimeProductAndMessage) {
    qv::setupLog(true, 0, std::nullopt);
    // Code 0 means no error and writes no line, and neither does a missing error text or a null
    // format further down. None of the three appears in the expected list.
    qv::logError(0);
    qv::logError(5);
    qv::logError(std::string("disk full"), std::string("save"));
    qv::logError(std::string("disk full"));
    qv::logError(std::nullopt, std::string("nothing"));
    qv::MyLog(static_cast<const char*>(nullptr));
    qv::MyLog("\t####\tgrouping failed!");
    qv::MyLog("%@ and %s and %d", std::nullopt, "b"); // missing argument: 0
    // With true the points are turned into millimetres: 72 points are one inch, 25.4 mm, and 144
    // points are 50.8 mm.
    qv::logRect(0, 0, 72, 144, true);
    // 1.25 lies exactly between two decimals and is rounded to the even one, which gives "1.2".
    qv::logRect(1.25, 2, 3, 4, false);
    // The rectangle is given by its edges but logged as position and size: 110 - 10 = 100 wide and
    // 70 - 20 = 50 high.
    qv::logRect(host::PMRect{10, 20, 110, 70}, std::string("frame"));
    qv::log(host::UID{42}, std::string("uid"));
    struct Range {
        std::int64_t location;
        std::int64_t length;
    };
    qv::logRange(Range{3, 7});
    auto dict = plat::Value::dictionary();
    dict.set("rows", plat::Value(2));
    qv::log(dict);
    qv::logData({'a', 'b'});
    qv::dprintf("d%d", 1);
    // Leaves no line in the file, so the expected list ends with "d1".
    qv::MyLogD("never %d", 1);
    const std::vector<std::string> expected = {"err: 5",
                                               "save: disk full",
                                               "disk full",
                                               "\t####\tgrouping failed!",
                                               "(null) and b and 0",
                                               "0.0 0.0 25.4 50.8",
                                               "1.2 2.0 3.0 4.0",
                                               "frame: 10.0 20.0 100.0 50.0",
                                               "uid: 42",
                                               "[3 7]",
                                               "ab",
                                               "d1"};
    auto got = messages();
    // The dictionary's description spans lines; check it apart.
    const std::string text = logText();
    EXPECT_NE(text.find("Quorvane::{\n    rows = 2;\n}\n"), std::string::npos) << text;
    // messages() reports the dictionary as a lone "{", because its other lines carry no time or
    // product name.
    got.erase(std::remove(got.begin(), got.end(), "{"), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(echoed_, "");
}

TEST_F(LogTest, DataIsDecodedLikeStringWithData) {
    qv::setupLog(true, 0, std::nullopt);
    // 0xE4 alone is not valid UTF-8, so it is read as Windows-1252 and written to the log as the
    // two UTF-8 bytes C3 A4.
    qv::logData({'a', 0xE4});             // Windows-1252, as stringWithData reads it
    qv::logData({0xEF, 0xBB, 0xBF, 'b'}); // a UTF-8 mark is dropped
    qv::log(plat::Value::array({plat::Value("x y")}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"a\xC3\xA4", "b", "("}));
    EXPECT_NE(logText().find("Quorvane::(\n    \"x y\"\n)\n"), std::string::npos) << logText();
}

TEST_F(LogTest, EchoAndMyLog1) {
    qv::setupLog(true, 0, std::nullopt);
    // Reaches the echo although echo is switched off, which an ordinary log line does not.
    qv::MyLog1("once %d", 1);
    EXPECT_FALSE(qv::setConsole(false)); // echo stayed off
    EXPECT_TRUE(std::regex_match(echoed_, kLine)) << echoed_;
    EXPECT_NE(echoed_.find("Quorvane::once 1\n"), std::string::npos);
    echoed_.clear();
    qv::setConsole(true);
    // Raw writing adds no time, product name or line break, so the file ends in exactly the six
    // characters of "(null)".
    qv::writeLog(std::nullopt);
    EXPECT_EQ(echoed_, "(null)");
    EXPECT_EQ(logText().substr(logText().size() - 6), "(null)");
}

TEST_F(LogTest, MissingFileIsNeverCreatedByALine) {
    qv::setupLog(true, 0, std::nullopt);
    // Removed after the set-up, so the next line finds no file. It is dropped rather than starting
    // a new file without a header.
    fs::remove(logPath());
    qv::MyLog("lost");
    EXPECT_FALSE(fs::exists(logPath()));
}

} // namespace
