// Fuzz target for the placed-PDF path of the export: the input is a placed PDF file, handed to
// PlacedPages as an embedded copy. Its first page (and its second, when it has one) is added
// with small limits and put into a drawn page that paints both markers, so reading the page,
// copying its objects into the finished file and the writing all see it.

#include "platform/pdf/PlacedPages.h"
#include "support/pdfBuilder.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The drawn page as the export makes one: each id's marker image painted into a rectangle.
std::string drawnPage(const std::vector<std::uint32_t>& ids) {
    std::vector<std::string> objects = {"<</Type /Catalog /Pages 2 0 R>>",
                                        "<</Type /Pages /Kids [3 0 R] /Count 1>>", "", ""};
    std::string names;
    std::string content;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto m = plat::pdf::PlacedPages::marker(ids[i]);
        objects.push_back(qvtest::pdfStream(
            "/Type /XObject /Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceRGB "
            "/BitsPerComponent 8",
            std::string(reinterpret_cast<const char*>(m.data()), m.size())));
        names += "/M" + std::to_string(i) + " " + std::to_string(objects.size()) + " 0 R ";
        content += "q 100 0 0 50 " + std::to_string(10 + 120 * i) + " 10 cm /M" +
                   std::to_string(i) + " Do Q\n";
    }
    objects[2] = "<</Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R "
                 "/Resources <</XObject <<" +
                 names + ">>>>>>";
    objects[3] = qvtest::pdfStream("", content);
    return qvtest::buildPdf(objects, "/Root 1 0 R");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    plat::pdf::PlacedPageLimits limits;
    limits.maxFileBytes = std::uint64_t{1} << 20;
    limits.maxContentBytes = std::size_t{4} << 20;
    limits.maxTotalContentBytes = std::size_t{8} << 20;
    limits.maxObjects = 20000;
    limits.maxStreamBytes = std::uint64_t{16} << 20;
    limits.timeLimit = std::chrono::seconds(2);
    plat::pdf::PlacedPages placed(limits);
    std::vector<std::uint32_t> ids;
    for (std::size_t page = 1; page <= 2; ++page) {
        std::string why;
        if (const auto id = placed.add("fuzz input", &bytes, page, why)) {
            ids.push_back(*id);
        } else if (why.find("fuzz input") == std::string::npos) {
            // A refusal names the file it is about.
            __builtin_trap();
        }
    }
    if (ids.empty()) {
        return 0;
    }
    const std::unique_ptr<std::FILE, FileCloser> drawn(std::tmpfile());
    if (!drawn) {
        return 0;
    }
    const std::string page = drawnPage(ids);
    std::fwrite(page.data(), 1, page.size(), drawn.get());
    std::fflush(drawn.get());
    std::size_t written = 0;
    std::string why;
    (void)placed.finish(
        drawn.get(),
        [&written](std::string_view piece) {
            written += piece.size();
            return true;
        },
        why);
    return 0;
}
