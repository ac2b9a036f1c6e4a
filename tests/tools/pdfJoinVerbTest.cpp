/*
 * Tests the barcode and pdf-join verbs of qvtool, first for their results and argument errors,
 * then for what happens when a join is interrupted. The basic tests go through the shell and read
 * the pages back with pdfinfo and pdftotext. The later ones join a long list of inputs over an
 * existing output, kill the process or limit its file size, and compare the file and the folder
 * listing with those from before.
 */
#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

// A command ended by a signal gives -1, which matches neither the 0 nor the 1 the tests ask for.
int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Collects standard output until the pipe closes. Error messages still reach the test log, and the
// exit status is not reported.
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
    // The codes have 12 digits and the verb adds the check digit. For 400638133393 the digits
    // weighted 1 and 3 in turn add up to 20 + 69 = 89, and 1 more reaches a multiple of ten, so
    // the page reads 4 006381 333931. The second code gets a 4 in the same way.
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
    // The 13-digit code ends in 2 where the computed check digit is 1, so it is refused. 1e999 is
    // beyond the range of a double and must not be taken as a size, and neither must 0.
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
        // The command runs inside the folder with relative names, so an option mistaken for an
        // output name would appear there as a file, such as one called "--bg".
        EXPECT_EQ(run("cd " + q(dir) + " && " + q(kTool) + " pdf-join " + c.args), 1);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        // The complete listing is compared, which also catches files under names this test does
        // not foresee.
        EXPECT_EQ(names, std::vector<std::string>{"in.pdf"});
    }
}

} // namespace

namespace {

// Sorted, because a directory iterator has no defined order and the lists are compared before and
// after a join. Subfolders appear by name but are not entered.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A folder with two barcode pages and the old output "out.pdf" joined from them; the inputs of
// a longer join (the pages many times over) in `inputs`.
std::filesystem::path joinFixture(std::vector<std::string>& inputs, int copies) {
    // The inputs live in the subfolder "in", so a listing of the returned folder shows just "in"
    // and "out.pdf", and a leftover from a join stands out.
    const auto dir = qvtest::makeTempDir("joinfault");
    const auto in = dir / "in";
    std::filesystem::create_directory(in);
    for (const char* code : {"400638133393", "978020137962"}) {
        EXPECT_EQ(
            run(q(kTool) + " barcode " + code + " 106 74 " + q(in / (std::string(code) + ".pdf"))),
            0);
    }
    const auto first = (in / "400638133393.pdf").string();
    const auto second = (in / "978020137962.pdf").string();
    EXPECT_EQ(run(q(kTool) + " pdf-join " + q(dir / "out.pdf") + " " + q(first) + " " + q(second)),
              0);
    // Alternates the two pages, so neighbouring inputs differ. The copies are repeated paths, not
    // new files.
    for (int i = 0; i < copies; ++i) {
        inputs.push_back(i % 2 == 0 ? first : second);
    }
    return dir;
}

// Starts a join without waiting for it; the caller must reap the process. There is no shell in
// between, so the returned pid is the join itself and a kill reaches it directly.
pid_t spawnJoin(const std::filesystem::path& out, const std::vector<std::string>& inputs) {
    std::vector<std::string> args = {kTool, "pdf-join", out.string()};
    args.insert(args.end(), inputs.begin(), inputs.end());
    // execv wants writable char pointers ending in a null. They point into `args`, which therefore
    // has to be complete before this loop and must not grow afterwards.
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // In the child, both output streams go to /dev/null. If execv returns, it has failed, and
    // _exit ends the child with 127 without running the exit handlers copied from the test
    // process.
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(kTool.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

} // namespace

// Killed at any point, a join leaves the old output byte for byte, or the whole new one when
// it got that far, and nothing beside it.
TEST(PdfJoinVerb, AKilledJoinLeavesTheOldOutput) {
    std::vector<std::string> inputs;
    const auto dir = joinFixture(inputs, 150);
    const auto out = dir / "out.pdf";
    const std::string old = qvtest::readFile(out);
    const auto before = namesIn(dir);

    // A complete run first, for two reasons: its duration sets the range for the kills, and its
    // bytes are the reference for a finished join. The comparison needs equal inputs to give equal
    // bytes on every run.
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(spawnJoin(dir / "whole.pdf", inputs), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const std::string whole = qvtest::readFile(dir / "whole.pdf");
    // Removed so that the folder again matches the listing taken before this run.
    std::filesystem::remove(dir / "whole.pdf");

    // The fixed seed repeats the same sequence of random numbers, though the delays still scale
    // with the measured duration.
    std::mt19937 random(37);
    int killedMidway = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // Puts the old output back, since the join of an earlier round may have finished and
        // replaced it.
        qvtest::writeFile(out, old);
        const pid_t pid = spawnJoin(out, inputs);
        // Waits from 0 up to just under the measured duration. The lower limit of 1 keeps the
        // modulo from dividing by zero.
        std::this_thread::sleep_for(std::chrono::microseconds(
            random() % static_cast<std::uint64_t>(std::max<std::int64_t>(took.count(), 1))));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        // Read after waitpid has returned, when the join can no longer write.
        const std::string now = qvtest::readFile(out);
        EXPECT_TRUE(now == old || now == whole) << "a torn output of " << now.size() << " bytes";
        killedMidway += now == old ? 1 : 0;
        // SIGKILL gives a process no chance to clean up, so a temporary file with a name in this
        // folder would remain and show here.
        EXPECT_EQ(namesIn(dir), before);
    }
    // If each round had finished its join before the kill, the checks above would hold without
    // having tested an interruption.
    EXPECT_GT(killedMidway, 0) << "no kill came before the join's end";
}

// With a file-size limit the join reports the system's reason and keeps the old output.
TEST(PdfJoinVerb, AFileSizeLimitKeepsTheOldOutput) {
    std::vector<std::string> inputs;
    const auto dir = joinFixture(inputs, 60);
    const auto out = dir / "out.pdf";
    const std::string old = qvtest::readFile(out);
    const auto before = namesIn(dir);
    // prlimit sets the limit of 20000 bytes and then runs the tool under it. The fixture was
    // already built without a limit, so the old output is complete.
    std::vector<std::string> args = {"--fsize=20000", kTool, "pdf-join", out.string()};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const auto done =
        plat::runProcess(plat::findExecutable("prlimit").value_or("/usr/bin/prlimit"), args);
    ASSERT_TRUE(done);
    // By default the signal sent for exceeding the limit ends the process. An exit status of 1
    // with the system's message means the join outlived the failed write and reported it.
    EXPECT_EQ(done->exitStatus, 1);
    EXPECT_NE(done->standardError.find("File too large"), std::string::npos) << done->standardError;
    EXPECT_EQ(qvtest::readFile(out), old);
    // Here the process ends by itself, so this covers the cleanup on its error path, whereas the
    // kill test covers an end without one.
    EXPECT_EQ(namesIn(dir), before);
}
