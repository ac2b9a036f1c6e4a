#include "platform/script/ScriptHost.h"

#include "platform/core/Workspace.h"
#include "platform/script/InProcessApplication.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records what it is asked and answers with the workbook's name.
class RecordingApplication : public plat::InProcessApplication {
public:
    bool openFile(const std::string& path) override {
        opened.push_back(path);
        return true;
    }
    plat::ScriptResult answer(const plat::ScriptRequest& request) override {
        requests.push_back(request);
        return {plat::Value(request.workbook), std::nullopt};
    }
    std::vector<std::string> opened;
    std::vector<plat::ScriptRequest> requests;
};

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_shared<RecordingApplication>();
        workspace_.registerInProcessApplication("com.example.rec", "Recorder", app_);
    }
    plat::Workspace workspace_;
    std::shared_ptr<RecordingApplication> app_;
};

TEST_F(ScriptHostTest, QueriesReachTheApplication) {
    const plat::ScriptHost host(workspace_);
    const struct {
        const char* label;
        const char* source;
        plat::ScriptRequest::Query query;
        std::optional<std::string> sheet;
        std::string range;
    } cases[] = {
        {"sheet names",
         R"(tell application id "com.example.rec" to tell workbook "b.xlsx" to get sheet names)",
         plat::ScriptRequest::Query::kSheetNames, std::nullopt, ""},
        {"range of a sheet",
         "tell application id \"com.example.rec\" to tell workbook \"b.xlsx\" to tell sheet "
         "\"S\" to get displayed text of range \"A1:F120\"",
         plat::ScriptRequest::Query::kDisplayedText, "S", "A1:F120"},
        {"pictures over lines",
         "tell application id \"com.example.rec\"\n to tell workbook \"b.xlsx\" to\ttell sheet "
         "\"S\" to get picture cells",
         plat::ScriptRequest::Query::kPictureCells, "S", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        app_->requests.clear();
        const auto result = host.run(c.source);
        ASSERT_TRUE(result.ok()) << *result.error;
        ASSERT_EQ(app_->requests.size(), 1u);
        EXPECT_EQ(app_->requests[0].workbook, "b.xlsx");
        EXPECT_EQ(app_->requests[0].query, c.query);
        EXPECT_EQ(app_->requests[0].sheet, c.sheet);
        EXPECT_EQ(app_->requests[0].range, c.range);
    }
}

TEST_F(ScriptHostTest, EscapesInLiterals) {
    const plat::ScriptHost host(workspace_);
    const auto result = host.run(
        R"(tell application id "com.example.rec" to tell workbook "a\"b\\c.xlsx" to get sheet names)");
    ASSERT_TRUE(result.ok()) << *result.error;
    ASSERT_NE(result.value.asString(), nullptr);
    EXPECT_EQ(*result.value.asString(), "a\"b\\c.xlsx");
}

TEST_F(ScriptHostTest, ErrorsHaveMessages) {
    const plat::ScriptHost host(workspace_);
    const struct {
        const char* label;
        std::string source;
        const char* part;
    } cases[] = {
        {"empty", "", "expected \"tell\""},
        {"unknown escape",
         R"(tell application id "com.example.rec" to tell workbook "a\nb" to get sheet names)",
         "backslash"},
        {"open string", R"(tell application id "com.example.rec)", "not closed"},
        {"no such application",
         R"(tell application id "com.example.none" to tell workbook "b" to get sheet names)",
         "can't get application"},
        {"unknown query",
         R"(tell application id "com.example.rec" to tell workbook "b" to get everything)",
         "expected \"picture\""},
        {"trailing text",
         R"(tell application id "com.example.rec" to tell workbook "b" to get sheet names now)",
         "unexpected text"},
        {"stray character", R"(tell application id "com.example.rec" & 1)", "unexpected character"},
        {"too long", std::string(plat::ScriptHost::kMaxSourceBytes + 1, ' '), "longer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto result = host.run(c.source);
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error->find(c.part), std::string::npos) << *result.error;
    }
    EXPECT_TRUE(app_->requests.empty());
}

TEST_F(ScriptHostTest, WorkspaceOpensFilesInTheApplication) {
    const auto dir = qvtest::makeTempDir("ws");
    qvtest::writeFile(dir / "b.xlsx", "x");
    EXPECT_TRUE(workspace_.openFile((dir / "b.xlsx").string(), "Recorder", false));
    ASSERT_EQ(app_->opened.size(), 1u);
    EXPECT_EQ(app_->opened[0], (dir / "b.xlsx").string());
    EXPECT_FALSE(workspace_.openFile((dir / "missing.xlsx").string(), "Recorder", false));
    EXPECT_EQ(app_->opened.size(), 1u);
    EXPECT_EQ(workspace_.installedApplicationPath("com.example.rec"), "/Applications/Recorder.app");
}

} // namespace
