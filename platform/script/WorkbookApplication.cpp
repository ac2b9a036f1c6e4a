/*
 * Answers script questions about workbooks opened earlier, found by file name without the
 * directory. Opening checks the name, the file and the archive, then records only path,
 * modification time and size. The first question parses the workbook, and the parsed book is kept
 * until the time or size on disk differs or a question throws. Both entry points share the map of
 * open workbooks under one mutex, which a question holds through its whole parse, so questions run
 * one after another.
 */
#include "platform/script/WorkbookApplication.h"

#include "platform/core/Workspace.h"
#include "platform/script/CellFormatter.h"
#include "platform/script/FormatLocale.h"
#include "platform/script/Workbook.h"
#include "platform/script/ZipArchive.h"

#include <filesystem>
#include <stdexcept>

namespace plat {

namespace {

// Only the text after the last dot counts, lowered for ASCII letters: "q1.final.XLSX" gives "xlsx"
// and passes, while a bare "xlsx" has no dot and fails.
bool isWorkbookName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension == "xlsx" || extension == "xlsm";
}

} // namespace

WorkbookApplication::WorkbookApplication(const WorkbookLimits& limits) : limits_(limits) {}

WorkbookApplication::~WorkbookApplication() = default;

std::shared_ptr<WorkbookApplication> WorkbookApplication::install(Workspace& workspace,
                                                                  const WorkbookLimits& limits) {
    auto application = std::make_shared<WorkbookApplication>(limits);
    workspace.registerInProcessApplication(kBundleIdentifier, kName, application);
    return application;
}

bool WorkbookApplication::openFile(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const auto info = fileInfo(path);
    if (!isWorkbookName(name) || !info || info->kind != FileKind::kFile) {
        return false;
    }
    // Only an archive is opened; its parts are read when a script first asks.
    if (!ZipArchive::open(path, limits_)) {
        return false;
    }
    std::lock_guard lock(mutex_);
    // The file name alone is the key, so opening a second "a.xlsx" from another directory replaces
    // the first. The null book makes the next question parse, even when the same unchanged file
    // was opened again.
    open_[name] = Open{path, info->modified, info->size, nullptr};
    return true;
}

ScriptResult WorkbookApplication::answer(const ScriptRequest& request) {
    std::lock_guard lock(mutex_);
    const auto it = open_.find(request.workbook);
    if (it == open_.end()) {
        return ScriptResult::failure("can't get workbook \"" + request.workbook + "\"");
    }
    Open& open = it->second;
    try {
        const auto info = fileInfo(open.path);
        if (!info) {
            // Erasing ends the life of what `open` refers to, so nothing may use `open` after this
            // line.
            open_.erase(it);
            return ScriptResult::failure("the workbook \"" + request.workbook + "\" is gone");
        }
        if (!open.book || !(info->modified == open.modified) || info->size != open.size) {
            // The old book is released before the new one is read, so the two are not in memory
            // together. Time and size are stored from before the read; a change made during it
            // then shows as a difference at the next question.
            open.book.reset();
            open.modified = info->modified;
            open.size = info->size;
            open.book = Workbook::open(open.path, limits_);
        }
        Workbook& book = *open.book;
        if (request.query == ScriptRequest::Query::kSheetNames) {
            Value names = Value::array();
            for (const auto& name : book.sheetNames()) {
                names.append(Value(name));
            }
            return {names, std::nullopt};
        }
        const auto sheet = book.sheetIndex(request.sheet);
        if (!sheet) {
            return ScriptResult::failure("can't get sheet \"" + request.sheet.value_or("") +
                                         "\" of workbook \"" + request.workbook + "\"");
        }
        // The formatter is built for each question because the date system belongs to the workbook
        // asked about.
        const CellFormatter format(FormatLocale::fromEnvironment(), book.date1904());
        if (request.query == ScriptRequest::Query::kDisplayedText) {
            return {book.displayedText(*sheet, request.range, format), std::nullopt};
        }
        return {book.pictureCells(*sheet, format), std::nullopt};
    } catch (const std::exception& e) {
        // A workbook that failed once is read again on the next question.
        open.book.reset();
        return ScriptResult::failure(request.workbook + ": " + e.what());
    }
}

} // namespace plat
