/*
 * Loads a data table for qvtool, either from a file or from text placed on the pasteboard. Both
 * ways run the load through withAlertsAsErrors, so a problem the data source reports as an alert
 * becomes a VerbError, which ends the verb with a message.
 */
#include "dataTable.h"

#include "Verb.h"

#include "datasource/MyTabData.h"
#include "foundation/pasteboardUtils.h"
#include "platform/core/Pasteboard.h"
#include "platform/ui/DefaultDriver.h"
#include "platform/ui/ScopedDriver.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Runs the load with alerts collected, then reports the first as the error it is.
std::shared_ptr<qv::MyTabData>
withAlertsAsErrors(const std::function<std::shared_ptr<qv::MyTabData>()>& load) {
    auto driver = std::make_shared<plat::DefaultDriver>();
    plat::ScopedDriver scope(driver);
    auto table = load();
    // An alert counts as failure even when the load returned a table. Without one the result is
    // passed on as it is.
    if (!driver->transcript().alerts().empty()) {
        throw VerbError{driver->transcript().alerts().front().message};
    }
    return table;
}

} // namespace

std::shared_ptr<qv::MyTabData>
loadDataTable(const std::string& path, const std::optional<std::string>& sheet, DataReader reader) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        throw VerbError{"no such file: " + path};
    }
    // Opening a folder for reading can succeed on POSIX systems, so the test below would not catch
    // it.
    if (std::filesystem::is_directory(path, ec)) {
        throw VerbError{path + " is a folder, not a data file"};
    }
    // Trial opening, closed again at once, to report missing read permission before any reader
    // starts.
    if (!std::ifstream(path, std::ios::binary)) {
        throw VerbError{"cannot read " + path};
    }
    return withAlertsAsErrors([&]() -> std::shared_ptr<qv::MyTabData> {
        if (reader == DataReader::kByExtension) {
            return qv::MyTabData::tabDataWithFile(path, sheet);
        }
        // A named reader ignores both the file's extension and sheet. Any reader other than kXml
        // is treated as JSON here, so a new one needs its own branch.
        auto table = qv::MyTabData::create();
        if (reader == DataReader::kXml) {
            table->setupWithXMLData(path);
        } else {
            table->setupWithJSONData(path);
        }
        return table;
    });
}

std::shared_ptr<qv::MyTabData> pasteboardDataTable(const std::string& text, bool keyValue) {
    const auto pasteboard = plat::Pasteboard::general();
    // The text replaces whatever the general pasteboard held, as both loads below take their input
    // from there.
    pasteboard->clearContents();
    pasteboard->setString(text);
    return withAlertsAsErrors([keyValue]() {
        return keyValue ? qv::MyTabData::tabDataWithString2(qv::stringFromPasteboard(""))
                        : qv::MyTabData::tabDataWithPasteboard();
    });
}
