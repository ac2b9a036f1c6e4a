/*
 * Joins documents into one file in a fixed order: the constructor reserves the first object
 * numbers, open writes the header, addPages runs once per batch, and finish writes the shared
 * objects, page tree and cross-reference table. A nonzero objNum marks an object as already
 * numbered, which both ends cycles and prevents second copies. next_ and offsets_ must grow
 * together, because an object's offset is stored at its number minus one.
 */
#include "pdf/detail/JoinWriter.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"
#include "pdf/PDFError.h"
#include "pdf/detail/pdfAlert.h"
#include "pdf/detail/streamData.h"

#include <algorithm>

namespace qv::detail {

namespace {

// A cross-reference entry has ten decimal digits for an offset, and this is the largest that fits.
constexpr std::int64_t kMaxXRefOffset = 9'999'999'999;

// A Kids array as MyPDFArray writes it.
std::string kidsData(const std::int64_t* nums, std::size_t count) {
    // Numbers 5 and 9 give "[5 0 R 9 0 R ]".
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        out += std::to_string(nums[i]) + " 0 R ";
    }
    return out + "]\n";
}

} // namespace

JoinWriter::JoinWriter(MyPDFDoc& first, std::size_t groupSize)
    : first_(first), groupSize_(groupSize) {
    if (!first_.info() || !first_.catalog() || !first_.pagesObj()) {
        throw PDFError("The document has no Info or Catalog dictionary.");
    }
    // Info 1, Catalog 2, the page-tree root 3 and its Kids 4, as a whole write numbers them.
    number(first_.info());
    number(first_.catalog());
    number(first_.pagesObj());
    // The empty array replaces the first chunk's own Kids, so its pages enter the file only
    // through addPages. It merely carries a number for the root to refer to; finish writes the
    // real contents from the recorded numbers.
    rootKids_ = MyPDFArray::array();
    first_.pagesObj()->setKids(rootKids_);
    number(rootKids_);
}

void JoinWriter::open(const std::string& path) {
    path_ = path;
    std::string error;
    if (!out_.open(path, &error)) {
        throw PDFError("The joined PDF file cannot be written: " + error + ".");
    }
    out_.put(first_.pdfHeader());
    checkFile();
}

std::int64_t JoinWriter::number(const std::shared_ptr<MyPDFObj>& object) {
    object->setObjNum(next_);
    // Reserves the offset slot, filled in once the object is written: object 7 uses index 6.
    offsets_.push_back(0);
    return next_++;
}

void JoinWriter::collect(const std::shared_ptr<MyPDFObj>& root, bool withRoot,
                         std::vector<std::shared_ptr<MyPDFObj>>& found) {
    // Depth-first pre-order like a whole write; parent links are not children.
    std::vector<std::shared_ptr<MyPDFObj>> stack;
    const auto visit = [&](const std::shared_ptr<MyPDFObj>& object) {
        if (!object || !object->isContainer() || object->objNum() != 0) {
            return false;
        }
        if (object->isStream()) {
            // Must precede the childObjects call for this stream, so that dropped parameters are
            // not among the children walked.
            static_cast<MyPDFStream&>(*object).dropDecodedFilterParameters();
        }
        number(object);
        found.push_back(object);
        return true;
    };
    struct Frame {
        std::vector<std::shared_ptr<MyPDFObj>> children;
        std::size_t next = 0;
    };
    std::vector<Frame> frames;
    // With withRoot false the root already has its number and visit would refuse it, so the walk
    // starts at its children.
    if (withRoot && !visit(root)) {
        return;
    }
    // Frames on the heap replace recursion, so deep nesting cannot exhaust the call stack. If A
    // holds B and C, and B holds D, the order is A, B, D, C.
    frames.push_back({root->childObjects(), 0});
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.next == top.children.size()) {
            frames.pop_back();
            continue;
        }
        // The child is copied and next advanced before the push below, which may reallocate frames
        // and leave top dangling.
        std::shared_ptr<MyPDFObj> child = top.children[top.next++];
        if (visit(child)) {
            frames.push_back({child->childObjects(), 0});
        }
    }
}

void JoinWriter::addPages(const std::vector<std::shared_ptr<MyPDFDictionary>>& pages) {
    // Parents first: a page may be reached through another page's link before its own turn.
    for (const auto& page : pages) {
        if (groupSize_ == 0) {
            page->setParent(first_.pagesObj());
        } else {
            // pageNums_ counts pages of all batches, so a group can continue into the next batch.
            // With groupSize_ 50, pages at index 0, 50 and 100 each open a group.
            if (pageNums_.size() % groupSize_ == 0) {
                group_ = MyPDFDictionary::create();
                // Two consecutive numbers are reserved, say 12 for the node and 13 for its Kids.
                // This node only gives pages a parent to refer to; finish writes a fresh one under
                // the same number once the count is known.
                groupNums_.push_back(next_);
                number(group_);
                offsets_.push_back(0);
                ++next_; // its Kids array
            }
            page->setParent(group_);
        }
        // The placeholder makes the page count towards its group at once; its real number follows
        // after collection.
        pageNums_.push_back(0);
    }
    std::vector<std::shared_ptr<MyPDFObj>> found;
    // Index of this batch's first page: 120 pages counted with 20 new ones gives 100.
    std::size_t index = pageNums_.size() - pages.size();
    for (const auto& page : pages) {
        collect(page, true, found);
        // Read from the page itself, since an earlier page's link may already have caused it to be
        // numbered.
        pageNums_[index++] = page->objNum();
    }
    writeObjects(found);
}

void JoinWriter::writeObjects(const std::vector<std::shared_ptr<MyPDFObj>>& objects) {
    compressStreams(objects);
    for (const auto& object : objects) {
        const std::int64_t num = object->objNum();
        std::int64_t& offset = offsets_.at(static_cast<std::size_t>(num - 1));
        try {
            // Serialised in place: a stream's bytes are not copied on their way.
            offset = out_.putObject(
                num, [&object](std::string& bytes) { object->appendPdfData(bytes); });
        } catch (...) {
            // What the object left in the file goes with it: nothing is put in place.
            showCurrentExceptionAlert();
            failWrite();
        }
        checkFile();
    }
}

void JoinWriter::writeObject(std::int64_t num, const std::string& body) {
    std::int64_t& offset = offsets_.at(static_cast<std::size_t>(num - 1));
    offset = out_.putObject(num, body);
    checkFile();
}

void JoinWriter::checkFile() {
    if (!out_.ok()) {
        std::string error;
        out_.commit(&error); // reports the first error; nothing is put in place
        throw PDFError("The joined PDF file cannot be written: " + error + ".");
    }
}

void JoinWriter::failWrite() {
    throw PDFError("The joined PDF file cannot be written to " + path_ + ".");
}

void JoinWriter::finish() {
    const auto& root = first_.pagesObj();
    const std::size_t total = pageNums_.size();
    root->setCount(static_cast<std::int64_t>(total));
    // What the Catalog, the root and Info reach besides the pages.
    std::vector<std::shared_ptr<MyPDFObj>> found;
    // These three roots were numbered by the constructor, so only what lies beneath them is
    // collected. That must happen before they are serialised, as they refer to those objects by
    // number.
    collect(first_.catalog(), false, found);
    collect(root, false, found);
    collect(first_.info(), false, found);
    writeObjects(found);
    for (const auto& object :
         {std::shared_ptr<MyPDFObj>(first_.info()), std::shared_ptr<MyPDFObj>(first_.catalog()),
          std::shared_ptr<MyPDFObj>(root)}) {
        std::string body;
        object->appendPdfData(body);
        writeObject(object->objNum(), body);
    }
    if (groupSize_ == 0) {
        writeObject(rootKids_->objNum(), kidsData(pageNums_.data(), total));
    } else {
        writeObject(rootKids_->objNum(), kidsData(groupNums_.data(), groupNums_.size()));
        for (std::size_t g = 0; g < groupNums_.size(); ++g) {
            const std::size_t firstPage = g * groupSize_;
            // The last group may be short: 120 pages in groups of 50 leave min(50, 20) = 20 for
            // the third.
            const std::size_t count = std::min(groupSize_, total - firstPage);
            auto node = MyPDFDictionary::create();
            node->setParent(root);
            auto kids = MyPDFArray::array();
            // Only the number matters here, so that the node refers to the array written
            // separately below.
            kids->setObjNum(groupNums_[g] + 1);
            node->setKids(kids);
            node->setCount(static_cast<std::int64_t>(count));
            node->setType("/Pages");
            std::string body;
            node->appendPdfData(body);
            writeObject(groupNums_[g], body);
            writeObject(groupNums_[g] + 1, kidsData(pageNums_.data() + firstPage, count));
        }
    }
    const std::int64_t xrefStart = out_.position();
    // Objects all start before the table, so checking this one position covers every offset.
    if (xrefStart > kMaxXRefOffset) {
        throw PDFError("The PDF file is too large for a cross-reference table.");
    }
    std::string tail;
    // next_ is the first unused number, so the highest one in use is one less.
    const auto count = static_cast<std::size_t>(next_ - 1);
    MyPDFDoc::writeXRef(tail, offsets_, count);
    MyPDFDoc::writeTrailer(tail, count, xrefStart);
    out_.put(tail);
    std::string error;
    if (!out_.commit(&error)) {
        throw PDFError("The joined PDF file cannot be written: " + error + ".");
    }
}

} // namespace qv::detail
