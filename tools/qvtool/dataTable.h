#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qv {
class MyTabData;
}

// Which of the table's readers a verb runs on a file.
enum class DataReader {
    kByExtension, // the table's own load: delimited text, or a spreadsheet by its extension
    kXml,
    kJson,
};

// The data table of a file for a verb. A missing path, a folder, an unreadable file or an alert
// that the load raises is a VerbError: the table itself would answer each with an empty table.
std::shared_ptr<qv::MyTabData> loadDataTable(const std::string& path,
                                             const std::optional<std::string>& sheet,
                                             DataReader reader = DataReader::kByExtension);

// The text becomes the general pasteboard's text; then the table of the pasteboard, or with
// keyValue the key-value table of its text. nullptr when the table's factory gives none; an
// alert that the load raises is a VerbError.
std::shared_ptr<qv::MyTabData> pasteboardDataTable(const std::string& text, bool keyValue);
