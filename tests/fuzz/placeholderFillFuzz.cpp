// Fuzz target for the placeholder scan and fill on hostile story text. Byte 0: bit 0 removes
// empty lines, bits 1-2 pick the row (3 is -1), bit 3 reads the rest as UTF-16LE units (lone
// surrogates and all) instead of UTF-8. The rest is the story's text.

#include "host/ITextModel.h"
#include "merge/MyTextModel.h"
#include "merge/placeholderFill.h"
#include "merge/ruleTable.h"
#include "platform/core/utf.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Edits cost the story's length each, so very long inputs only slow the replay down.
constexpr std::size_t kMaxInput = 1 << 16;

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

plat::Value records() {
    plat::Value first = plat::Value::dictionary();
    first.set("a", plat::Value("Ann"));
    first.set("b", plat::Value(""));
    first.set(",", plat::Value(""));
    first.set("#a", plat::Value("Strong"));
    first.set("x", plat::Value("<<a>>\r>><<"));
    first.set(" ", plat::Value("s"));
    first.set("e", plat::Value("\xF0\x9F\x98\x80"));
    plat::Value second = plat::Value::dictionary();
    second.set("a", plat::Value(""));
    second.set("b", plat::Value("  "));
    second.set("#", plat::Value("h"));
    plat::Value rows = plat::Value::array();
    rows.append(first);
    rows.append(second);
    return rows;
}

std::u16string storyText(const std::uint8_t* data, std::size_t size, bool utf16) {
    if (!utf16) {
        return plat::toUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    return text;
}

// Every line lies inside the mirror, in order, and every placeholder inside its line, its marks
// where the scan says.
void checkScan(host::ITextModel& text, const plat::Value& rows, long row) {
    qv::MyTextModel model(&text);
    model.setRows(rows);
    model.setRow(row);
    const std::u16string& mirror = model.mirror();
    const auto lines = model.lines();
    std::int64_t lineEnd = 0;
    for (const auto& line : lines) {
        check(line.pos >= lineEnd && line.len >= 1);
        lineEnd = line.pos + line.len;
        check(lineEnd <= static_cast<std::int64_t>(mirror.size()));
        check(mirror[static_cast<std::size_t>(lineEnd - 1)] == u'\r');
        check(!line.phs.empty());
        std::int64_t phEnd = line.pos;
        for (const auto& ph : line.phs) {
            check(ph->pos1() >= phEnd && ph->pos2() >= ph->pos1() + 2);
            phEnd = std::int64_t{ph->pos2()} + 2;
            check(phEnd <= lineEnd - 1);
            check(mirror.compare(static_cast<std::size_t>(ph->pos1()), 2, u"<<") == 0);
            check(mirror.compare(static_cast<std::size_t>(ph->pos2()), 2, u">>") == 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    const bool rmvEmptyLines = (data[0] & 1) != 0;
    const int rowBits = (data[0] >> 1) & 3;
    const long row = rowBits == 3 ? -1 : rowBits;
    const std::u16string text = storyText(data + 1, size - 1, (data[0] & 8) != 0);

    if (qv::gRules.size() == 0) {
        plat::Value replacements = plat::Value::dictionary();
        replacements.set("Ann", plat::Value("A<<"));
        qv::gRules.set("r", plat::Value::dictionary(
                                {{"contentOf", plat::Value("a")}, {"replacements", replacements}}));
    }
    const plat::Value rows = records();

    host::ITextModel scanned;
    scanned.SetText(text);
    checkScan(scanned, rows, row);

    host::ITextModel story;
    story.SetText(text);
    const std::u16string before = story.text();
    // No frames: the story counts as overset whenever a row is filled.
    const bool result = qv::processTextModel(&story, rows, row, rmvEmptyLines);
    const std::u16string& after = story.text();
    check(!after.empty() && after.back() == u'\r');
    if (row < 0 || row >= 2) {
        check(result && after == before);
    } else {
        check(!result);
        // Trailing empty paragraphs are gone.
        check(after.size() < 2 || after[after.size() - 2] != u'\r');
    }
    return 0;
}
