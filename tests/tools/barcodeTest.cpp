// The barcode program, run as the system runs it.

#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The defaults stand for a run that gave no usable result: program not found, killed by a signal
// or timed out. Since -1 is none of the codes the tests expect (0, 1 and 2), such a run can't pass
// for a refusal.
struct RunResult {
    int exitCode = -1;
    std::string out;
};

// Runs args[0] (a path, or a name looked up on PATH) with the rest as its arguments.
RunResult run(const std::vector<std::string>& args) {
    // args must hold at least the program, because args[0] is read without a check.
    RunResult result;
    const auto program =
        args[0].find('/') == std::string::npos ? plat::findExecutable(args[0]) : args[0];
    if (!program) {
        return result;
    }
    // args[0] is left out of the argument list, so an args of one element runs the program without
    // arguments.
    const auto done = plat::runProcess(*program, {args.begin() + 1, args.end()});
    // A signal or a timeout keeps exitCode at -1 and drops the output collected so far, so partial
    // output is never compared.
    if (done && done->termSignal == 0 && !done->timedOut) {
        result.exitCode = done->exitStatus;
        result.out = done->standardOutput;
    }
    return result;
}

const std::string kProgram = std::string(QV_BIN_DIR) + "/barcode";

// The code is passed as one argument of its own, without a shell, so blanks, semicolons and even
// an empty code reach the program unchanged.
RunResult barcode(const std::string& code) {
    return run({kProgram, "-e", "ean13", "-b", code, "-D"});
}

// Width of one module in points: 0.33 mm / 25.4 mm per inch * 72 points per inch, about 0.935.
constexpr double kModule = 0.33 / 25.4 * 72.0;

// In points, with y growing upwards: y is the bottom edge of a bar and y + h its top.
struct Rect {
    double x, y, w, h;
};

// The rectangles of every "x y w h re" line.
std::vector<Rect> rectangles(const std::string& content) {
    std::vector<Rect> rects;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        // The length test comes first because size() - 3 would wrap around on a shorter line.
        if (line.size() < 3 || line.compare(line.size() - 3, 3, " re") != 0) {
            continue;
        }
        double v[4] = {};
        const char* p = line.data();
        const char* end = line.data() + line.size();
        for (double& d : v) {
            // from_chars doesn't skip leading blanks, so p must stand exactly on a number. Adding
            // 1 to r.ptr steps over the single blank after it; after the fourth number p lands on
            // "re".
            const auto r = std::from_chars(p, end, d);
            EXPECT_EQ(r.ec, std::errc()) << line;
            p = r.ptr + 1;
        }
        rects.push_back({v[0], v[1], v[2], v[3]});
    }
    return rects;
}

// The box size from the "%%HiResBoundingBox: 0 0 W H" line.
std::pair<double, double> boxSize(const std::string& content) {
    const std::string key = "%%HiResBoundingBox: 0 0 ";
    const auto at = content.find(key);
    // Without the line the size is 0 by 0, which the callers' checks on the width turn into a
    // failure.
    if (at == std::string::npos) {
        return {0, 0};
    }
    double w = 0;
    double h = 0;
    const char* p = content.data() + at + key.size();
    const char* end = content.data() + content.size();
    // The + 1 steps over the blank between width and height, which from_chars would not accept.
    p = std::from_chars(p, end, w).ptr + 1;
    std::from_chars(p, end, h);
    return {w, h};
}

// The 95 modules after the 11-module quiet zone, read back from the drawn bars.
std::string modulesOf(const std::vector<Rect>& rects) {
    std::string modules(95, '0');
    for (const Rect& r : rects) {
        // Rounding absorbs the decimals lost when coordinates are printed. The first guard bar
        // starts 11 modules in, at x of about 10.29, so 10.29 / 0.935 gives 11 and first is 0.
        const long first = std::lround(r.x / kModule) - 11;
        const long count = std::lround(r.w / kModule);
        for (long i = first; i < first + count; ++i) {
            // A bar in the quiet zone gives a negative i, one past the end guard gives 95 or more.
            // Both are reported and skipped, which keeps the index below within the string.
            if (i < 0 || i >= 95) {
                ADD_FAILURE() << "bar outside the symbol at module " << i;
                continue;
            }
            modules[static_cast<std::size_t>(i)] = '1';
        }
    }
    return modules;
}

// EAN-13 of 4006381333931: start guard, L G L L G G sets for 006381, centre, R set, end guard.
const std::string kModules4006381333931 = "101"
                                          "0001101"
                                          "0100111"
                                          "0101111"
                                          "0111101"
                                          "0001001"
                                          "0110011"
                                          "01010"
                                          "1000010"
                                          "1000010"
                                          "1000010"
                                          "1110100"
                                          "1000010"
                                          "1100110"
                                          "101";

// Compares geometry instead of output bytes: the bars are turned back into modules, then size, bar
// heights and digit positions are checked against the box and the module width.
TEST(Barcode, AddsTheCheckDigitAndDrawsItsModules) {
    const auto r = barcode("400638133393");
    ASSERT_EQ(r.exitCode, 0);
    const auto rects = rectangles(r.out);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(modulesOf(rects), kModules4006381333931);

    // Guard bars reach lower than data bars; all bars end at one top.
    const auto [width, height] = boxSize(r.out);
    // 113 modules are the 11 of the left quiet zone, the 95 of the symbol and 7 of the right quiet
    // zone, about 105.7 points.
    EXPECT_NEAR(width, 113 * kModule, 0.01);
    double guardBottom = 0;
    double dataBottom = 0;
    for (const Rect& rect : rects) {
        const long m = std::lround(rect.x / kModule) - 11;
        // The start guard takes modules 0 to 2. Six digits of 7 modules follow, so the centre
        // guard takes 45 to 49, and after six more digits the end guard takes 92 to 94.
        const bool guard = m < 3 || (m >= 45 && m < 50) || m >= 92;
        (guard ? guardBottom : dataBottom) = rect.y;
        EXPECT_NEAR(rect.y + rect.h, height, 0.01);
        EXPECT_GE(rect.y, 0);
    }
    // Each variable holds the bottom of the last bar of its kind. The guard must reach more than 4
    // modules, about 3.7 points, below the data bar.
    EXPECT_LT(guardBottom + 4 * kModule, dataBottom);

    // Digits in the Courier resource, the first one left of the start guard.
    const auto font = r.out.find("/Courier ");
    ASSERT_NE(font, std::string::npos);
    double fontSize = 0;
    // 9 is the length of "/Courier " with its slash and blank, so parsing starts at the font size.
    std::from_chars(r.out.data() + font + 9, r.out.data() + r.out.size(), fontSize);
    EXPECT_GT(fontSize, 6);
    // Each half is shown as one string of six digits, and the second ends in the computed check
    // digit 1.
    EXPECT_NE(r.out.find("(006381) Tj"), std::string::npos);
    EXPECT_NE(r.out.find("(333931) Tj"), std::string::npos);
    const auto first = r.out.find("(4) Tj");
    ASSERT_NE(first, std::string::npos);
    // Searching backwards from the digit finds the text matrix nearest before it. The 8 characters
    // of "1 0 0 1 " are skipped, which leaves the x position.
    const auto tm = r.out.rfind("1 0 0 1 ", first);
    double x = 0;
    std::from_chars(r.out.data() + tm + 8, r.out.data() + first, x);
    // Courier advances 0.6 em.
    EXPECT_GT(x, 0);
    // The right edge of the leading digit has to stay within the left quiet zone of 11 modules,
    // about 10.29 points, so that it doesn't touch the start guard.
    EXPECT_LE(x + 0.6 * fontSize, 11 * kModule);
}

// With weights 1 and 3 in turn the twelve digits add up to 89, and 1 more makes a multiple of ten.
// The thirteenth digit 1 is therefore the one the program adds itself, and both calls must give
// equal output.
TEST(Barcode, ThirteenDigitsWithTheRightCheckDigitDrawTheSame) {
    const auto twelve = barcode("400638133393");
    const auto thirteen = barcode("4006381333931");
    EXPECT_EQ(thirteen.exitCode, 0);
    EXPECT_EQ(thirteen.out, twelve.out);
    // Deterministic: the same code gives the same bytes.
    EXPECT_EQ(barcode("400638133393").out, twelve.out);
}

// A well-formed command line with a bad code ends with 1, unlike the 2 for bad arguments. The
// first case differs from the valid code in its last digit alone, 2 instead of 1.
TEST(Barcode, InvalidCodesExitNonZeroAndWriteNothing) {
    const struct {
        const char* label;
        std::string code;
    } cases[] = {
        {"wrong check digit", "4006381333932"},
        {"letter", "40063813339a"},
        {"too short", "40063813339"},
        {"too long", "40063813339310"},
        {"empty", ""},
        {"blank inside", "400638 133393"},
        {"shell characters", "400638133393;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto r = barcode(c.code);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
    }
}

// The code is valid wherever one is given, so the arguments alone cause the refusal with exit code
// 2. In the case without a value, -b comes last so that nothing follows it.
TEST(Barcode, BadArgumentsExitNonZeroAndWriteNothing) {
    const struct {
        const char* label;
        std::vector<std::string> args;
    } cases[] = {
        {"none", {}},
        {"other symbology", {"-e", "qrcode", "-b", "400638133393", "-D"}},
        {"no code", {"-e", "ean13", "-D"}},
        {"code option without value", {"-e", "ean13", "-D", "-b"}},
        {"no -D", {"-e", "ean13", "-b", "400638133393"}},
        {"unknown option", {"-e", "ean13", "-b", "400638133393", "-D", "-x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {kProgram};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
    }
}

// A one-page PDF whose page is the box and whose content is `content`.
std::string pdfAround(const std::string& content, double width, double height) {
    // The font resource must be named /Courier, since the content stream selects its font by that
    // name. MediaBox equals the bounding box, so the quiet zones are part of the page.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
            std::to_string(height) +
            "] /Contents 4 0 R /Resources << /Font << /Courier << /Type /Font /Subtype /Type1 "
            "/BaseFont /Courier >> >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the object's number,
        // as the cross-reference table requires.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t off : offsets) {
        // An entry is exactly 20 bytes: ten digits, a blank, five digits, a blank, "n", a blank
        // and the line end. The closing null fits in the 24.
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    // /Size counts the free object 0 as well, so four objects give 5.
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// An independent reader has the last word here: the symbol goes through a PDF and a raster image
// to a scanner. A missing gs or zbarimg makes run() return -1 and fails the test.
TEST(Barcode, RenderedSymbolScans) {
    const auto r = barcode("400638133393");
    ASSERT_EQ(r.exitCode, 0);
    const auto [width, height] = boxSize(r.out);
    ASSERT_GT(width, 0);
    const auto dir = qvtest::makeTempDir("barcode");
    const auto pdf = dir / "code.pdf";
    const auto png = dir / "code.png";
    qvtest::writeFile(pdf, pdfAround(r.out, width, height));
    // At 300 dots per inch a module is about 3.9 pixels wide, enough for the scanner to tell the
    // bar widths apart.
    const auto gs = run({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pnggray", "-r300",
                         "-o", png.string(), pdf.string()});
    ASSERT_EQ(gs.exitCode, 0);
    const auto scan = run({"zbarimg", "-q", png.string()});
    EXPECT_EQ(scan.exitCode, 0);
    EXPECT_EQ(scan.out, "EAN-13:4006381333931\n");
}

} // namespace
