// The page-tree and form operations of MyPDFDoc.

#include "pdf/MyPDFDoc.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFStream.h"
#include "pdf/detail/inheritedEntry.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace qv {

namespace {

// The page's content as one stream's data. Parts of an array are joined by line feeds so that
// an operator at the end of one part cannot run into the first of the next ("Q" + "q").
std::string joinedContent(const MyPDFDictionary& page) {
    const auto contents = page.contents();
    const auto* array = dynamic_cast<const MyPDFArray*>(contents.get());
    // Content that is not an array is taken through contentsData, with an empty string when there
    // is none.
    if (array == nullptr) {
        return page.contentsData().value_or(std::string());
    }
    std::string joined;
    // A flag is used, not a test for empty text, so an empty first stream still counts as a part:
    // "" and "q" give a line feed followed by "q". Elements that are not streams add neither data
    // nor a separator.
    bool first = true;
    for (const auto& part : array->children()) {
        if (const auto* piece = dynamic_cast<const MyPDFStream*>(part.get())) {
            if (!first) {
                joined += '\n';
            }
            joined += piece->data();
            first = false;
        }
    }
    return joined;
}

} // namespace

std::int64_t MyPDFDoc::numberOfPages() const {
    // The number comes from the root's count, not from pages_, so an edit that changes the pages
    // has to update that count too.
    return pagesObj_ ? pagesObj_->count() : 0;
}

std::shared_ptr<MyPDFDictionary>
MyPDFDoc::kidsObjectForPages(const std::shared_ptr<MyPDFDictionary>& root,
                             std::vector<std::shared_ptr<MyPDFDictionary>>& list, std::size_t n) {
    // Takes at most n pages off the front of list, so repeated calls use it up: with 5 pages and n
    // = 2, the node gets 2 and 3 remain. A larger n takes whatever is left.
    const std::size_t taken = std::min(n, list.size());
    // The span looks into list itself, so the node must be finished before the erase moves the
    // remaining elements.
    auto node = pagesNode(root, std::span(list).first(taken));
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(taken));
    return node;
}

std::shared_ptr<MyPDFDictionary>
MyPDFDoc::pagesNode(const std::shared_ptr<MyPDFDictionary>& root,
                    std::span<const std::shared_ptr<MyPDFDictionary>> pages) {
    auto node = MyPDFDictionary::create();
    // Only the upward link is made here. The caller has to put the returned node among root's
    // kids, as rebuildPageList does.
    node->setParent(root);
    auto kids = MyPDFArray::array();
    for (const auto& page : pages) {
        kids->addObject(page);
        page->setParent(node);
    }
    node->setKids(kids);
    // The kids are all pages, so their number is also the number of pages beneath this node.
    node->setCount(static_cast<std::int64_t>(pages.size()));
    node->setType("/Pages");
    return node;
}

void MyPDFDoc::rebuildPageList(std::size_t groupSize) {
    if (!pagesObj_) {
        return;
    }
    const std::size_t total = pages_.size();
    // The root counts all the pages below it, not its direct kids: 10 pages in three groups still
    // give 10.
    pagesObj_->setCount(static_cast<std::int64_t>(total));
    auto kids = MyPDFArray::array();
    pagesObj_->setKids(kids);
    // Size 0 asks for one flat level. With no pages the group is 0 too, but total is then not
    // greater than group, so the loop that steps by group is never entered with a step of 0.
    const std::size_t group = groupSize != 0 ? groupSize : total;
    if (total > group) {
        // Groups are cut from the list in place: taking each off the front would move the rest
        // of the pages once per group.
        const std::span<const std::shared_ptr<MyPDFDictionary>> all(pages_);
        std::vector<std::shared_ptr<MyPDFObj>> nodes;
        nodes.reserve(total / group + 1);
        // With 10 pages and groups of 4, the nodes start at 0, 4 and 8, and the minimum cuts the
        // last one to 2 pages. With exactly 4 pages the flat branch below is used instead.
        for (std::size_t first = 0; first < total; first += group) {
            nodes.push_back(
                pagesNode(pagesObj_, all.subspan(first, std::min(group, total - first))));
        }
        kids->setChildren(std::move(nodes));
        return;
    }
    std::vector<std::shared_ptr<MyPDFObj>> flat;
    flat.reserve(total);
    for (const auto& page : pages_) {
        // Pages may still point to a group node from an earlier layout, so their parent is set
        // back to the root.
        page->setParent(pagesObj_);
        flat.push_back(page);
    }
    kids->setChildren(std::move(flat));
}

std::shared_ptr<MyPDFDictionary> MyPDFDoc::addPageWithRect(const MyPDFRect& rect, std::size_t pos) {
    // A page needs a root to hang from; without one nothing is created, and addEmptyPages takes
    // the null as its signal to stop.
    if (!pagesObj_) {
        return nullptr;
    }
    auto page = MyPDFDictionary::create();
    page->setType("/Page");
    page->setMediaBox(rect);
    page->setCropBox(rect);
    page->setParent(pagesObj_);
    page->setContents(MyPDFStream::stream());
    // Resources can be inherited from the page tree; an empty dictionary of its own keeps the new
    // page from depending on an ancestor's.
    page->setResources(MyPDFDictionary::create());

    auto kids = std::dynamic_pointer_cast<MyPDFArray>(pagesObj_->kids());
    // A root whose kids are absent or not an array is given a new array before the page is added.
    if (!kids) {
        kids = MyPDFArray::array();
        pagesObj_->setKids(kids);
    }
    kids->addObject(page);
    pagesObj_->setCount(static_cast<std::int64_t>(kids->numberOfChildren()));

    // The position refers to pages_: with 3 pages, 1 makes the new page the second in the list,
    // while 3 or more appends it.
    if (pos >= pages_.size()) {
        pages_.push_back(page);
    } else {
        pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(pos), page);
    }
    return page;
}

std::shared_ptr<MyPDFStream>
MyPDFDoc::formForPageObj(const std::shared_ptr<MyPDFDictionary>& page) {
    auto form = MyPDFStream::stream();
    form->setSubtype("/Form");
    form->setBbox(page ? page->cropBox() : MyPDFRect{});
    // A null page still yields a usable form, with an empty box and no content, so callers need
    // not test for null.
    if (!page) {
        form->setLength(0);
        return form;
    }
    std::string data = joinedContent(*page);
    // The size has to be read before the next line moves the text away.
    form->setLength(static_cast<std::int64_t>(data.size()));
    form->setData(std::move(data));
    // A page that inherits its resources would give a form that cannot find its fonts and
    // images: take the inherited ones.
    auto resources = page->resources();
    form->setResources(resources ? resources : detail::inheritedEntry(*page, "Resources"));
    return form;
}

std::shared_ptr<MyPDFStream> MyPDFDoc::formForPageNum(std::size_t index) const {
    // The index counts from 0. An index past the end gives null, unlike formForPageObj, which
    // returns an empty form for a null page.
    if (index >= pages_.size()) {
        return nullptr;
    }
    const auto& page = pages_[index];
    auto form = formForPageObj(page);
    // formForPageObj sets only the bounding box, from the crop box; the trim box is added here.
    form->setTrimBox(page->trimBox());
    return form;
}

} // namespace qv
