#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[4096];
    std::size_t n = 0;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        out.append(buffer, n);
    }
    return out;
}

std::string q(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

TEST(PdfJoinVerb, JoinsBarcodePagesAndLaysOneUnder) {
    const auto dir = qvtest::makeTempDir("joinverb");
    for (const char* code : {"400638133393", "978020137962"}) {
        ASSERT_EQ(
            run(q(kTool) + " barcode " + code + " 106 74 " + q(dir / (std::string(code) + ".pdf"))),
            0);
    }
    const auto first = dir / "400638133393.pdf";
    const auto second = dir / "978020137962.pdf";
    EXPECT_EQ(run("qpdf --check " + q(first)), 0);
    ASSERT_EQ(run(q(kTool) + " pdf-join " + q(dir / "out.pdf") + " " + q(first) + " " + q(second) +
                  " --group 1"),
              0);
    EXPECT_EQ(run("qpdf --check " + q(dir / "out.pdf")), 0);
    EXPECT_EQ(output("pdfinfo " + q(dir / "out.pdf") + " | grep '^Pages:'"),
              "Pages:           2\n");
    // The human-readable digits, in page order.
    EXPECT_EQ(output("pdftotext " + q(dir / "out.pdf") + " -"),
              "4 006381 333931\n\n\f9 780201 379624\n\n\f");

    ASSERT_EQ(
        run(q(kTool) + " pdf-join " + q(dir / "bg.pdf") + " " + q(first) + " --bg " + q(second)),
        0);
    EXPECT_EQ(run("qpdf --check " + q(dir / "bg.pdf")), 0);
}

TEST(PdfJoinVerb, ErrorsExitOneAndWriteNothing) {
    const auto dir = qvtest::makeTempDir("joinverb-bad");
    const auto out = dir / "out.pdf";
    const std::vector<std::string> commands = {
        q(kTool) + " pdf-join",
        q(kTool) + " pdf-join " + q(out),
        q(kTool) + " pdf-join " + q(out) + " " + q(dir / "missing.pdf"),
        q(kTool) + " pdf-join " + q(out) + " x.pdf --group",
        q(kTool) + " pdf-join " + q(out) + " x.pdf --group -1",
        q(kTool) + " barcode 4006381333932 106 74 " + q(out),
        q(kTool) + " barcode 400638133393 0 74 " + q(out),
        q(kTool) + " barcode 400638133393 106 1e999 " + q(out),
        q(kTool) + " barcode 400638133393 106 74",
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command);
        EXPECT_EQ(run(command), 1);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Options where OUT belongs, or misspelt, are errors: neither may become a file name.
TEST(PdfJoinVerb, OptionsAreNeverFileNames) {
    const auto dir = qvtest::makeTempDir("joinverb-options");
    const auto in = dir / "in.pdf";
    ASSERT_EQ(run(q(kTool) + " pdf-new " + q(in)), 0);
    const struct {
        const char* label;
        std::string args;
    } cases[] = {
        {"--bg in OUT's place", "--bg in.pdf"},
        {"--group in OUT's place", "--group 2 in.pdf"},
        {"misspelt option", "out.pdf in.pdf --grop 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(run("cd " + q(dir) + " && " + q(kTool) + " pdf-join " + c.args), 1);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"in.pdf"});
    }
}

} // namespace
