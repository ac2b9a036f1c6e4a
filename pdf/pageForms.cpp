/*
 * Draws a form XObject beneath what a page already shows. addFormAtPoint is the full path: it gets
 * a source page as a form, addFormToPageResource registers it and returns a name, and
 * addFormToPageContent puts operators using that name before the page's own. The registration has
 * to come first, because the content can refer to the form only by that name. Both steps change
 * the page dictionary they are given.
 */
#include "pdf/pageForms.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"
#include "pdf/detail/inheritedEntry.h"

#include <charconv>
#include <system_error>

namespace qv {

namespace {

// Names tried after the XObject dictionary's "Count".
constexpr std::int64_t kFormNameTries = 100;

// "%f": six decimals, never the locale's decimal comma.
std::string sixDecimals(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // A value too long for the buffer, such as 1e100 with its 101 digits, is reported as an error
    // and becomes zero.
    if (result.ec != std::errc()) {
        return "0.000000";
    }
    // to_chars writes no terminating null, so the end has to come from result.ptr.
    return std::string(buffer, result.ptr);
}

// translation(10, 2.5) gives "1 0 0 1 10.000000 2.500000": no scaling or rotation, and the offsets
// last, as the cm operator expects them.
std::string translation(double x, double y) {
    return "1 0 0 1 " + sixDecimals(x) + " " + sixDecimals(y);
}

std::shared_ptr<MyPDFDictionary> ownResources(const std::shared_ptr<MyPDFDictionary>& page) {
    if (auto own = std::dynamic_pointer_cast<MyPDFDictionary>(page->resources())) {
        return own;
    }
    // A page's own resources replace the inherited ones completely, so an empty dictionary would
    // cost the page its fonts and images; the inherited entries are therefore entered first.
    auto made = MyPDFDictionary::create();
    if (const auto inherited = std::dynamic_pointer_cast<MyPDFDictionary>(
            detail::inheritedEntry(*page, "Resources"))) {
        for (const auto& [key, value] : inherited->dictionary()) {
            made->setObject(value, key);
        }
    }
    page->setResources(made);
    return made;
}

} // namespace

std::optional<std::string> addFormToPageResource(const std::shared_ptr<MyPDFDictionary>& page,
                                                 const std::shared_ptr<MyPDFStream>& form) {
    if (!page || !form) {
        return std::nullopt;
    }
    const auto resources = ownResources(page);
    auto xObjects =
        std::dynamic_pointer_cast<MyPDFDictionary>(resources->objectForKeyedSubscript("XObject"));
    // A stream is a dictionary as well, so the cast alone would accept one. It is replaced by a
    // new dictionary, like an entry that is missing or of another type.
    if (!xObjects || xObjects->isStream()) {
        xObjects = MyPDFDictionary::create();
        resources->setObject(xObjects, "XObject");
    }
    // With a count of 2 the names tried are Te3 to Te102. The count is only a starting point; the
    // lookup in the loop decides whether a name is free.
    const std::int64_t base = xObjects->count();
    for (std::int64_t k = 1; k <= kFormNameTries; ++k) {
        std::int64_t number = 0;
        // A count close to the largest integer ends the search without a name; a plain addition
        // would overflow.
        if (__builtin_add_overflow(base, k, &number)) {
            break;
        }
        std::string name = "Te" + std::to_string(number);
        if (!xObjects->objectForKeyedSubscript(name)) {
            xObjects->setObject(form, name);
            return name;
        }
    }
    return std::nullopt;
}

std::string centringMatrix(const MyPDFDictionary& page, const MyPDFStream& form) {
    const MyPDFRect crop = page.cropBox();
    const MyPDFRect box = form.bbox();
    // Half the difference in size goes on each side: a 200 x 100 form on a 300 x 500 crop box is
    // moved by 50 and 200. A form larger than the page gets negative offsets.
    return translation((crop.width - box.width) * 0.5, (crop.height - box.height) * 0.5);
}

void addFormToPageContent(const std::shared_ptr<MyPDFDictionary>& page,
                          const std::shared_ptr<MyPDFStream>& form, const std::string& name,
                          const std::optional<std::string>& matrix) {
    if (!page || !form) {
        return;
    }
    const std::string used = matrix ? *matrix : centringMatrix(*page, *form);
    // q and Q confine the matrix to the form, so the page's own drawing keeps its coordinates. The
    // line feed keeps Q apart from the operator that follows.
    const std::string prefix = "q " + used + " cm /" + name + " Do Q\n";

    const auto contents = page->contents();
    auto target = std::dynamic_pointer_cast<MyPDFStream>(contents);
    auto array = std::dynamic_pointer_cast<MyPDFArray>(contents);
    // The streams of a content array are drawn in order, so a prefix on the first comes before
    // them all.
    if (!target && array && array->numberOfChildren() > 0) {
        target = std::dynamic_pointer_cast<MyPDFStream>(array->objectAtIndexedSubscript(0));
    }
    if (target && target->dataFormat() == MyPDFStream::kDecoded) {
        target->setData(prefix + target->data());
        return;
    }
    // Compressed data cannot take a prefix, and a page without content still shows its
    // background: a stream of its own goes first.
    auto first = MyPDFStream::stream();
    first->setData(prefix);
    // Contents that are missing, or neither a stream nor an array, leave nothing to keep, so the
    // new stream becomes the whole content.
    if (!array && !std::dynamic_pointer_cast<MyPDFStream>(contents)) {
        page->setContents(first);
        return;
    }
    // The old parts follow in their order in a new array, and the old array is not changed. An
    // empty array also comes this way and gives an array holding just the new stream.
    std::vector<std::shared_ptr<MyPDFObj>> parts{first};
    if (array) {
        const auto rest = array->children();
        parts.insert(parts.end(), rest.begin(), rest.end());
    } else {
        parts.push_back(contents);
    }
    auto joined = MyPDFArray::array();
    joined->setChildren(std::move(parts));
    page->setContents(joined);
}

void addFormAtPoint(const MyPDFDoc& source, std::size_t index,
                    const std::shared_ptr<MyPDFDictionary>& page, double x, double y) {
    const auto form = source.formForPageNum(index);
    if (!form) {
        return;
    }
    // Without a registered name the content is left alone, as a Do operator would have nothing to
    // refer to.
    if (const auto name = addFormToPageResource(page, form)) {
        addFormToPageContent(page, form, *name, translation(x, y));
    }
}

} // namespace qv
