#pragma once

#include "pdf/detail/PDFFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {
class MyPDFDictionary;
class MyPDFDoc;
class MyPDFObj;
} // namespace qv

namespace qv::detail {

// Writes a joined file while its pages arrive chunk by chunk, so that only the chunk at hand
// is in memory: each batch of pages is numbered, compressed and written at once, and only the
// pages' object numbers are kept. The page tree, Catalog, Info, cross-reference table and
// trailer follow at finish. Containers count as numbered once their objNum is set, so what an
// earlier batch wrote (a background form, the first chunk's objects) is referred to, not
// written again. Nothing is at the path before commit; dropped unfinished, nothing is.
class JoinWriter {
public:
    // first: the first chunk, which gives header, Info, Catalog and page-tree root and stays
    // alive until finish. groupSize 0: a flat page tree.
    JoinWriter(MyPDFDoc& first, std::size_t groupSize);

    // Throws PDFError when the file cannot be made.
    void open(const std::string& path);
    // The pages (inherited entries already their own) and what they reach, written.
    void addPages(const std::vector<std::shared_ptr<MyPDFDictionary>>& pages);
    // The rest of the file and the file put in place; throws PDFError on failure.
    void finish();

private:
    std::int64_t number(const std::shared_ptr<MyPDFObj>& object);
    void collect(const std::shared_ptr<MyPDFObj>& root, bool withRoot,
                 std::vector<std::shared_ptr<MyPDFObj>>& found);
    void writeObjects(const std::vector<std::shared_ptr<MyPDFObj>>& objects);
    void writeObject(std::int64_t num, const std::string& body);
    // Throws PDFError with the first failed write's reason when one failed.
    void checkFile();
    [[noreturn]] void failWrite();

    MyPDFDoc& first_;
    std::size_t groupSize_;
    std::string path_;
    PDFFileWriter out_;
    std::int64_t next_ = 1;
    std::vector<std::int64_t> offsets_; // by object number - 1
    std::vector<std::int64_t> pageNums_;
    std::vector<std::int64_t> groupNums_; // each group's node; its Kids array is the next
    std::shared_ptr<MyPDFDictionary> group_;
    std::shared_ptr<MyPDFObj> rootKids_;
};

} // namespace qv::detail
