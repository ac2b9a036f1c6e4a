#pragma once

#include <memory>
#include <string>
#include <string_view>

// Edits on PDF files and page dictionaries outside a document.
namespace qv {

class MyPDFDictionary;

// Loads the PDF at path, deletes its last page and writes it back there atomically; only when
// the file loaded without an error and had a page to delete (a missing path creates nothing).
void deleteLastPage(const std::string& path);

// Multiplies elements 0 and 2 of the box under key (the dictionary's own or an inherited one)
// by sx, elements 1 and 3 by sy, numbers only. The scaled box becomes the dictionary's own
// entry, a new array: an ancestor's or another holder's array stays as it was.
void scaleBoxRect(MyPDFDictionary& dictionary, std::string_view key, double sx, double sy);

// Writes a 100-page sample document (a filled square on each page of an inherited 300 x 500
// media box) to "a1.pdf" in the user's Documents folder, created when missing. The path, or the
// empty text when it could not be written.
std::string makePDFDoc();

} // namespace qv
