#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::pdf {

namespace detail {
struct PlacedSource;
struct PlacedForm;
} // namespace detail

// Bounds on what one placed file may cost.
struct PlacedPageLimits {
    // Files larger than this are not read.
    std::uint64_t maxFileBytes = std::uint64_t{1} << 30;
    // Decoded content of one page.
    std::size_t maxContentBytes = std::size_t{64} << 20;
    // Decoded content of all pages together.
    std::size_t maxTotalContentBytes = std::size_t{512} << 20;
    // Objects one page pulls in (its resources, fonts, images ...).
    std::size_t maxObjects = 200000;
    // Raw bytes of the streams one page pulls in.
    std::uint64_t maxStreamBytes = std::uint64_t{1} << 30;
    // Width and height of a page, in points.
    double maxSide = 1e6;
    // Reading one page.
    std::chrono::milliseconds timeLimit{std::chrono::seconds(30)};
};

// Pages of other PDF files put into a drawn PDF as what they are: each page becomes a form
// XObject holding its content, resources and boxes, painted where the drawing painted the
// page's marker image (so the drawing keeps its own transformation and clip for it). Nothing
// is re-drawn, and a damaged file meets qpdf's repairs and the limits above before any of it
// is used. Not thread-safe.
class PlacedPages {
public:
    // 8 x 1 pixels, R G B each: no image of a placed file looks like this.
    static constexpr int kMarkerWidth = 8;
    using Marker = std::array<std::uint8_t, kMarkerWidth * 3>;

    explicit PlacedPages(PlacedPageLimits limits = {});
    ~PlacedPages();
    PlacedPages(const PlacedPages&) = delete;
    PlacedPages& operator=(const PlacedPages&) = delete;

    // Reads 1-based page `number` of the PDF file at `path`, or of `bytes` when given (an
    // embedded copy; `path` then only names it). The page's id for marker(), the same for the
    // same page; nothing when it cannot be used, with why (naming the file) in `whyNot`.
    std::optional<std::uint32_t> add(const std::string& path, const std::string* bytes,
                                     std::size_t number, std::string& whyNot);
    bool empty() const { return forms_.empty(); }

    static Marker marker(std::uint32_t id);

    // Reads the drawn PDF from `drawn` (seekable, left open), puts every added page where its
    // marker is painted and hands the finished file to `write` piece by piece. False with why
    // when the drawn file cannot be read or a write fails.
    bool finish(std::FILE* drawn, const std::function<bool(std::string_view)>& write,
                std::string& whyNot);

private:
    detail::PlacedSource* source(const std::string& path, const std::string* bytes,
                                 std::string& whyNot);

    PlacedPageLimits limits_;
    std::size_t contentBytes_ = 0;
    std::map<std::string, std::unique_ptr<detail::PlacedSource>> sources_;
    std::vector<std::unique_ptr<detail::PlacedForm>> forms_;
};

} // namespace plat::pdf
