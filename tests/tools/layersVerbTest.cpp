// qvtool layers, run as a developer runs it.

#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";
const std::string kLetter = std::string(QV_SOURCE_DIR) + "/examples/letter/letter.qvdoc";

// Runs the tool, checks its exit status and returns the parsed output when success was expected.
// For an expected failure, or when the process could not be started, the result is a null JSON
// value. It uses EXPECT because it returns a value.
nlohmann::json run(const std::vector<std::string>& args, int status = 0) {
    const auto done = plat::runProcess(kTool, args);
    EXPECT_TRUE(done);
    if (!done) {
        return {};
    }
    EXPECT_EQ(done->exitStatus, status) << done->standardError;
    return status == 0 ? nlohmann::json::parse(done->standardOutput) : nlohmann::json{};
}

// The pointer refers into `layers`, so callers keep the parsed output in a local variable. Null
// means that no layer has that name.
const nlohmann::json* named(const nlohmann::json& layers, const std::string& name) {
    for (const auto& layer : layers) {
        if (layer["name"] == name) {
            return &layer;
        }
    }
    return nullptr;
}

TEST(LayersVerb, OperationsInOrderSaveACopy) {
    const auto dir = qvtest::makeTempDir();
    const std::string out = (dir / "out.qvdoc").string();
    const std::string before = qvtest::readFile(kLetter);
    // The options take effect from left to right: C has to be created before --duplicate,
    // --activate and --lock can name it.
    const auto done = run({"layers", kLetter, "--create", "C", "--duplicate", "Layer 1", "C",
                           "--activate", "C", "--lock", "C", "-o", out});
    EXPECT_EQ(qvtest::readFile(kLetter), before);
    ASSERT_TRUE(done.contains("layers"));
    EXPECT_EQ(done["duplicate"], 0);
    const nlohmann::json* c = named(done["layers"], "C");
    ASSERT_NE(c, nullptr);
    // "create" reports the UID of the new layer, which must be the one listed under its name.
    EXPECT_EQ((*c)["uid"], done["create"]);
    EXPECT_EQ((*c)["active"], true);
    EXPECT_EQ((*c)["locked"], true);

    // The copy holds the layer; removing it there leaves "Layer 1".
    const auto removed = run({"layers", out, "--remove", "C"});
    // This run names no output file, so the removal is judged by the listing it prints.
    EXPECT_EQ(removed["remove"], true);
    EXPECT_EQ(named(removed["layers"], "C"), nullptr);
    EXPECT_NE(named(removed["layers"], "Layer 1"), nullptr);
}

TEST(LayersVerb, BadArgumentsAreErrors) {
    // The last row gives --duplicate one name where it takes two, so the arguments run out in the
    // middle of the option.
    const struct {
        const char* label;
        std::vector<std::string> args;
    } rows[] = {
        {"no document", {"layers"}},
        {"missing file", {"layers", "/nonexistent/x.qvdoc"}},
        {"unknown option", {"layers", kLetter, "--bogus"}},
        {"option without value", {"layers", kLetter, "--duplicate", "A"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        run(row.args, 1);
    }
}

} // namespace
