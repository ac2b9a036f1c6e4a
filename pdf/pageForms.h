#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// Laying one page under another: a form XObject registered in the page's resources under a
// generated name and drawn before everything the page draws.
namespace qv {

class MyPDFDictionary;
class MyPDFDoc;
class MyPDFStream;

// Registers the form in the page's own resources ("XObject" made when missing) under the first
// free name "Te<k>", k from the XObject dictionary's "Count" + 1 up to 100 further; the name, or
// nothing when all are taken. A page without resources of its own gets a copy of the inherited
// ones (entries shared), so the name is found where the page looks.
std::optional<std::string> addFormToPageResource(const std::shared_ptr<MyPDFDictionary>& page,
                                                 const std::shared_ptr<MyPDFStream>& form);

// Prefixes the page's content with "q <matrix> cm /<name> Do Q" and a line feed, so the form is
// painted first in a graphics state of its own. Without a matrix the form is centred on the
// page's crop box by size. The prefix goes on the page's first content stream; a page without
// decoded content to prefix gets a new first stream.
void addFormToPageContent(const std::shared_ptr<MyPDFDictionary>& page,
                          const std::shared_ptr<MyPDFStream>& form, const std::string& name,
                          const std::optional<std::string>& matrix = std::nullopt);

// The default matrix of addFormToPageContent: "1 0 0 1 dx dy", six decimals each.
std::string centringMatrix(const MyPDFDictionary& page, const MyPDFStream& form);

// Draws page index of source beneath the page with its origin moved to (x, y).
void addFormAtPoint(const MyPDFDoc& source, std::size_t index,
                    const std::shared_ptr<MyPDFDictionary>& page, double x, double y);

} // namespace qv
