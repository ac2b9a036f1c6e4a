#pragma once

#include "platform/core/Value.h"
#include "platform/core/XmlNode.h"
#include "platform/script/WorkbookLimits.h"

#include <optional>
#include <string>
#include <vector>

// What the data table reads from a workbook archive itself, through /usr/bin/unzip: the sheet
// names, the end cell of a sheet's used range and the pictures. Archive paths and member names
// reach the program as separate arguments, never through a shell; every call is capped in time
// and output.
namespace qv {

// The member's root element, or the null node when it cannot be read or does not parse.
plat::XmlNode xmlNodeFromZipMember(const std::string& archive, const std::string& member);
// The non-empty sheet names of "xl/workbook.xml" in order; empty when unreadable.
std::vector<std::string> sheetNamesOfWorkbook(const std::string& archive);
// Unpacks "xl/media/*.*" into the folder, overwriting; unzip's exit status (0 is success, -1
// when it cannot start).
int unzipMedia(const std::string& archive, const std::string& folder);
// The end cell ("F120") of the used range of a sheet: the widest non-empty header cell of A1
// to Z1 and the last row element's number; "@0" when the sheet's member cannot be read.
std::string endCellOfSheet(const std::string& archive, const std::string& sheet);

// EnumFolder callback: a regular file inside the walked folder whose name begins with "image"
// goes into `pictures` under its name without extension. Always goes on.
struct ImageFiles {
    std::string folder;                               // what the walk started at
    plat::Value pictures = plat::Value::dictionary(); // name -> full path
};
bool collectImageFile(const std::string& path, void* userData);

// The folder for one workbook's pictures: "TeData_xlsx/<16 hex digits>" in the private
// temporary folder, by the FNV-1a-64 hash of the workbook's absolute path; nullopt without a
// usable temporary folder.
std::optional<std::string> picturesFolderFor(const std::string& archive);
// Whether "xl/media/" of the archive may be unpacked: within the limits, every name relative,
// without "..", "\" or NUL, and no links. Otherwise the reason.
std::optional<std::string> mediaRefusal(const std::string& archive,
                                        const plat::WorkbookLimits& limits);

} // namespace qv
