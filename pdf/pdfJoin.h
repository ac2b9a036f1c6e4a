#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Joining PDF files and laying background pages under the pages of a document.
namespace qv {

class MyPDFDoc;

// Lays the first page of the file at paths[i] under page i of doc.pages(), centred; pages whose
// path names nothing, or no PDF with pages, stay as they are; pages that share a path share one
// form. An empty list does nothing. Throws PDFError at the first page without a path (the pages
// before it keep their backgrounds). Returns the number of pages left without their background
// because every form name of their resources was taken. Nothing is written.
std::size_t mergeDocWithPaths(MyPDFDoc& doc, const std::vector<std::string>& paths);

// Loads the document at path and lays the backgrounds under it; an error on the way is shown in
// an alert. The document with what was laid under so far, unwritten.
std::shared_ptr<MyPDFDoc> mergeDocWithPaths(const std::string& path,
                                            const std::vector<std::string>& paths);

// Lays background page k modulo n (n background pages) under page k of doc; errors are shown in
// an alert. Then, when a path is given, writes doc there (after an error too).
void mergeDocs(const MyPDFDoc& background, MyPDFDoc& doc, const std::optional<std::string>& path);
// Loads both; the one with more pages (A on a tie) gets the other as background and is written
// to outPath, or, without one, over its own file. The path written.
std::string mergeDocs(const std::string& pathA, const std::string& pathB,
                      const std::optional<std::string>& outPath);

// Appends B's pages (inherited boxes made their own) to A, flattens A's page tree and writes A.
// The pages are A's from then on, and still B's while B lives; either may go first.
void mergePages(MyPDFDoc& docA, MyPDFDoc& docB, const std::string& outPath);
void mergePages(const std::string& pathA, const std::string& pathB, const std::string& outPath);

struct PDFJoinResult {
    bool written = false;
    // Why nothing was written.
    std::string error;
};

// Joins chunk files into outPath: the first chunk without its "PageLabels", the pages of the
// others appended in order (inherited boxes, resources and rotation made their own), the first
// page of backgrounds[i] laid under joined page i when backgrounds are given, the page tree
// grouped by groupSize (0: flat). A single chunk is only given its backgrounds. On any error
// (a chunk that cannot be read, fewer backgrounds than pages, no free form name) nothing is
// written and the reason is returned; nothing is thrown.
PDFJoinResult joinPDFFiles(const std::vector<std::string>& chunkPaths,
                           const std::vector<std::string>& backgrounds, std::size_t groupSize,
                           const std::string& outPath);

} // namespace qv
