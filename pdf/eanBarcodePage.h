#pragma once

#include <memory>
#include <optional>
#include <string>

// The one-page barcode document drawn by the external barcode program.
namespace qv {

class MyPDFDoc;

// Runs the program directly (no shell) as `program -e symbology -b code -D` and makes a new
// document with one page of width x height points whose content is the program's standard
// output, unchanged, and whose resources hold the Courier font under "Courier". Returned
// unwritten. Nothing when there is no program path, the program cannot be started, exits with
// a non-zero status or writes nothing.
std::shared_ptr<MyPDFDoc> pdfDocWithEANCode(const std::optional<std::string>& programPath,
                                            const std::string& symbology, const std::string& code,
                                            double width, double height);

// The same with the plug-in's own program, the bundle resource "barcode".
std::shared_ptr<MyPDFDoc> pdfDocWithEANCode(const std::string& symbology, const std::string& code,
                                            double width, double height);

} // namespace qv
