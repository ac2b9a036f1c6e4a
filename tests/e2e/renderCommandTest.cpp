// quorvane render, run from outside with the built UI plug-in, as a user runs it.
#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kQuorvane = std::string(QV_BIN_DIR) + "/quorvane";
const std::string kLetter = std::string(QV_SOURCE_DIR) + "/examples/letter/letter.qvdoc";

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    bool has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

// Each run with preferences of its own: a palette left open by one run would open at the
// start of the next.
Outcome render(const fs::path& home, std::vector<std::string> args) {
    args.insert(args.begin(), "render");
    std::vector<std::string> env{"HOME=" + home.string(),
                                 "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                 "TMPDIR=" + home.string()};
    // env reads the NAME=value arguments first and then takes the program and its arguments, so
    // this order matters. The variables are set for the child alone; the test process keeps its
    // own.
    const auto done = plat::runProcess("/usr/bin/env", [&] {
        std::vector<std::string> all = env;
        all.push_back(kQuorvane);
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }());
    return done ? Outcome{done->exitStatus, done->standardOutput, done->standardError} : Outcome{};
}

// The RGB of a pixel of a PNG, at a point of the page at zoom 1.
uint32_t pixel(const fs::path& png, int x, int y) {
    // cairo returns a surface even on failure, with the error in its status, so it is destroyed on
    // both paths. An unreadable file gives 0, black, which redIn takes as not red. x and y must
    // lie inside the image.
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    uint32_t v = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        // Rows are stride bytes apart, which can be more than the width times 4. Copied as one
        // native 32-bit word, the colour sits in the low 24 bits whatever the byte order.
        std::memcpy(&v,
                    cairo_image_surface_get_data(image) +
                        y * cairo_image_surface_get_stride(image) + x * 4,
                    4);
    }
    cairo_surface_destroy(image);
    return v & 0xffffffu;
}

bool reddish(uint32_t rgb) {
    // Pure red ff0000 passes. White fails on green and blue, and so does a half-faded edge such as
    // ff8080, since hex 80 is not below 60.
    return ((rgb >> 16) & 0xff) > 0xc0 && ((rgb >> 8) & 0xff) < 0x60 && (rgb & 0xff) < 0x60;
}

// Any red pixel in the box (page points at zoom 1).
bool redIn(const fs::path& png, int left, int top, int right, int bottom) {
    // right and bottom lie outside the box. pixel reads the PNG anew for each point, so boxes
    // should stay small: 23 by 12 points means up to 276 reads.
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (reddish(pixel(png, x, y))) {
                return true;
            }
        }
    }
    return false;
}

class RenderCommandTest : public ::testing::Test {
protected:
    fs::path dir = qvtest::makeTempDir("render");
};

// The letter's text frame (29) ends at x 380, its photo frame (33, bound to "Foto") at 544;
// both tops are 140 and 130.
TEST_F(RenderCommandTest, ThePaletteLabelsTheNumberedFrames) {
    const fs::path png = dir / "a.png";
    const Outcome withPalette =
        render(dir / "on", {kLetter, "--palette", "-o", png.string(), "--trace"});
    ASSERT_EQ(withPalette.status, 0) << withPalette.err;
    // The trace shows that a label was drawn, the red pixels further down show where it landed.
    EXPECT_TRUE(withPalette.has("text \"#1\" at ")) << withPalette.out;
    EXPECT_TRUE(withPalette.has("text \"Foto#1\" at ")) << withPalette.out;
    EXPECT_TRUE(withPalette.has(" size 12 rgb 1 0 0\n")) << withPalette.out;
    EXPECT_TRUE(redIn(png, 355, 142, 378, 154)) << "inside the text frame's top-right corner";
    EXPECT_TRUE(redIn(png, 500, 132, 542, 144)) << "inside the photo frame's top-right corner";

    const fs::path plain = dir / "b.png";
    const Outcome without = render(dir / "off", {kLetter, "-o", plain.string(), "--trace"});
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_FALSE(without.has("text ")) << without.out;
    EXPECT_FALSE(redIn(plain, 355, 142, 378, 154));
    // redIn is also false for a missing PNG, so this check gives the one before it its meaning.
    EXPECT_TRUE(fs::exists(plain));
}

TEST_F(RenderCommandTest, TypedDigitsNumberTheSelectedFrames) {
    const fs::path copy = dir / "copy.qvdoc";
    const Outcome typed =
        render(dir / "keys", {kLetter, "--palette", "--select", "29,33", "--keys", "3", "-o",
                              (dir / "c.png").string(), "--trace", "--save-copy", copy.string()});
    ASSERT_EQ(typed.status, 0) << typed.err;
    EXPECT_TRUE(typed.has("text \"#3\" at ")) << typed.out;
    EXPECT_TRUE(typed.has("text \"Foto#3\" at ")) << typed.out;
    const auto dump = plat::runProcess(kQuorvane, {"dump", copy.string()});
    ASSERT_TRUE(dump);
    // The closing tag right behind the number shows that the text frame has no column; in the
    // photo frame the new number stands before the column it is bound to.
    EXPECT_NE(dump->standardOutput.find("<frameNum>3</frameNum></Quorvane>"), std::string::npos);
    EXPECT_NE(dump->standardOutput.find("<frameNum>3</frameNum><colName>Foto</colName>"),
              std::string::npos);
    EXPECT_EQ(dump->standardOutput.find("<frameNum>1</frameNum>"), std::string::npos);
}

TEST_F(RenderCommandTest, BadRequestsAreErrors) {
    // Status 2 is for an option value out of range, 1 for a page, item or document that is not
    // there.
    const struct {
        const char* label;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"no such page", {kLetter, "--page", "9", "-o", (dir / "x.png").string()}, 1},
        {"no such item", {kLetter, "--select", "99999", "-o", (dir / "x.png").string()}, 1},
        {"zoom out of range", {kLetter, "--zoom", "0", "-o", (dir / "x.png").string()}, 2},
        {"no document", {(dir / "none.qvdoc").string(), "-o", (dir / "x.png").string()}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(render(dir / "bad", c.args).status, c.status);
        // The cases share the name x.png, so a file left by one would also fail the later ones.
        EXPECT_FALSE(fs::exists(dir / "x.png"));
    }
}

} // namespace
