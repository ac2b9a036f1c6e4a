#pragma once

#include "platform/core/Value.h"

#include <optional>
#include <string>

// Opening files, folders and URLs in other applications through the platform's workspace.
// Every operation answers by its result only: no alert, no log line.
namespace qv {

// A folder opens in "Finder"; a file in the application registered for its extension, else
// the one for "txt", else "TextEdit"; the application comes to the front.
bool openDocWithPath(const std::string& path);
// Opens the path in the named application (nullopt: chosen as for a file above); with
// `activate` the application comes to the front.
bool openDocWithApp(const std::string& path, const std::optional<std::string>& application,
                    bool activate);
// The application registered for the extension, else for the fallback extension, else the
// fallback name.
std::string appNameForFileExtension(const std::string& extension,
                                    const std::string& fallbackExtension,
                                    const std::string& fallbackApplication);
bool openURL(const std::string& url);
// Shows the item in the file browser, in a window of its parent folder.
bool selectDoc(const std::string& path);
// The bundle path of the first running application with the identifier, else of the installed
// one, else nullopt.
std::optional<std::string> appPathForBundleID(const std::string& bundleIdentifier);

// The companion application that opens the general pasteboard's text in an editor, and the
// editor application itself (settings; the defaults are "TextHelper" and "TextEdit").
void setTextEditorApplications(std::string companion, std::string editor);
// Puts the text on the general pasteboard and launches the companion application.
bool openInTextEditor(const std::string& text);
// Writes the text to the path (UTF-8, atomically) and opens it in the editor application.
bool openInTextEditor(const std::string& text, const std::string& path);
// The data's text (stringWithData: UTF-8, else the guessed encoding) through the first form.
bool openInTextEditor(const plat::Value::Data& data);

} // namespace qv
