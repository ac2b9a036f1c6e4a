/*
 * Opens files, URLs and text in other applications through the shared workspace. openDocWithPath
 * chooses an application and passes it to openDocWithApp, which chooses by extension itself when
 * given none. Text reaches an editor in one of two ways: over the general pasteboard, followed by
 * launching the companion, or through a file opened in the editor. The names of those two
 * applications are the only state kept here, and a mutex guards them.
 */
#include "foundation/workspaceUtils.h"

#include "foundation/textUtils.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/Workspace.h"
#include "platform/core/fileSystem.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace qv {

namespace {

struct EditorSettings {
    std::mutex mutex;
    std::string companion = "TextHelper";
    std::string editor = "TextEdit";
};

EditorSettings& editorSettings() {
    // Constructed on first use, which the language makes thread-safe; the mutex inside then guards
    // the later reads and writes.
    static EditorSettings s;
    return s;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw; a missing or unreadable path gives false and is
    // treated as a document.
    return std::filesystem::is_directory(path, ec);
}

std::string applicationForFile(const std::string& path) {
    const auto ext = std::filesystem::path(path).extension().string();
    // extension() includes the dot, so ".md" is cut to "md". The empty case is kept apart because
    // substr(1) on an empty string throws.
    return appNameForFileExtension(ext.empty() ? ext : ext.substr(1), "txt", "TextEdit");
}

} // namespace

bool openDocWithPath(const std::string& path) {
    return openDocWithApp(path, isFolder(path) ? "Finder" : applicationForFile(path), true);
}

bool openDocWithApp(const std::string& path, const std::optional<std::string>& application,
                    bool activate) {
    // Only nullopt triggers the choice by extension; an empty name is passed on as given.
    const std::string app = application ? *application : applicationForFile(path);
    return plat::Workspace::shared().openFile(path, app, activate);
}

std::string appNameForFileExtension(const std::string& extension,
                                    const std::string& fallbackExtension,
                                    const std::string& fallbackApplication) {
    auto& ws = plat::Workspace::shared();
    // Tried in order: the extension itself, the fallback extension, then the fixed name, so the
    // result needs no failure value.
    if (auto app = ws.applicationForExtension(extension)) {
        return *app;
    }
    if (auto app = ws.applicationForExtension(fallbackExtension)) {
        return *app;
    }
    return fallbackApplication;
}

bool openURL(const std::string& url) {
    return plat::Workspace::shared().openURL(url);
}

bool selectDoc(const std::string& path) {
    return plat::Workspace::shared().selectFile(path);
}

std::optional<std::string> appPathForBundleID(const std::string& bundleIdentifier) {
    auto& ws = plat::Workspace::shared();
    const auto running = ws.runningApplicationPaths(bundleIdentifier);
    // A running copy wins over the installed one; with several running, the first listed is taken.
    if (!running.empty()) {
        return running.front();
    }
    return ws.installedApplicationPath(bundleIdentifier);
}

void setTextEditorApplications(std::string companion, std::string editor) {
    auto& s = editorSettings();
    std::lock_guard lock(s.mutex);
    s.companion = std::move(companion);
    s.editor = std::move(editor);
}

bool openInTextEditor(const std::string& text) {
    auto pb = plat::Pasteboard::general();
    // The previous pasteboard contents are dropped. The text is put there before the launch, so it
    // is already in place when the companion starts.
    pb->clearContents();
    pb->setString(text);
    std::string companion;
    {
        auto& s = editorSettings();
        std::lock_guard lock(s.mutex);
        // The name is copied so that the lock is released before the launch; a slow launch then
        // cannot block setTextEditorApplications.
        companion = s.companion;
    }
    return plat::Workspace::shared().launchApplication(companion);
}

bool openInTextEditor(const std::string& text, const std::string& path) {
    // A failed write returns before anything is opened, so the editor is not shown a missing or
    // stale file.
    if (!plat::writeFileAtomically(path, text)) {
        return false;
    }
    std::string editor;
    {
        auto& s = editorSettings();
        std::lock_guard lock(s.mutex);
        editor = s.editor;
    }
    return openDocWithApp(path, editor, true);
}

bool openInTextEditor(const plat::Value::Data& data) {
    // The bytes become UTF-8 text first, then take the pasteboard route of the one-argument text
    // overload.
    return openInTextEditor(stringWithData(data));
}

} // namespace qv
