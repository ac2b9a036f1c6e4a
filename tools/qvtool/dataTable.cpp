#include "dataTable.h"

#include "Verb.h"

#include "datasource/MyTabData.h"
#include "platform/ui/DefaultDriver.h"
#include "platform/ui/ScopedDriver.h"

#include <filesystem>
#include <fstream>

std::shared_ptr<qv::MyTabData> loadDataTable(const std::string& path,
                                             const std::optional<std::string>& sheet) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        throw VerbError{"no such file: " + path};
    }
    if (std::filesystem::is_directory(path, ec)) {
        throw VerbError{path + " is a folder, not a data file"};
    }
    if (!std::ifstream(path, std::ios::binary)) {
        throw VerbError{"cannot read " + path};
    }
    // Alerts the load raises are collected, then reported as the error they are.
    auto driver = std::make_shared<plat::DefaultDriver>();
    plat::ScopedDriver scope(driver);
    auto table = qv::MyTabData::tabDataWithFile(path, sheet);
    if (!driver->transcript().alerts().empty()) {
        throw VerbError{driver->transcript().alerts().front().message};
    }
    return table;
}
