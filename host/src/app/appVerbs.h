#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

// The verbs of the quorvane executable. Each answers the process exit code: 0 done, 1 failed
// (the reason on `err`).
namespace quorvane {

constexpr int kExitOK = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Prints the document's model.
int dumpDocument(const std::filesystem::path& doc, std::ostream& out, std::ostream& err);

struct ExportRequest {
    std::filesystem::path doc;
    std::string preset;
    std::optional<std::string> range; // every page without
    std::filesystem::path output;
    bool strict = false; // a link left undrawn fails the export
};
int exportDocument(const ExportRequest& request, std::ostream& err);

} // namespace quorvane
