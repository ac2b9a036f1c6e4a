#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class InProcessApplication;

// One request made of the workspace, kept so tests and transcripts can see it.
struct WorkspaceRequest {
    enum class Kind { kOpenFile, kOpenURL, kSelectFile, kLaunchApplication, kActivateApplication };
    Kind kind = Kind::kOpenFile;
    std::string target;      // the path, URL or application name
    std::string application; // the application asked for; empty when none was named
    bool activate = false;
    bool succeeded = false;

    bool operator==(const WorkspaceRequest&) const = default;
};

// Stands in for the platform's workspace: which application handles an extension, which
// applications are installed or running by bundle identifier, and opening files, folders and
// URLs. The actual opening is left to an opener program (a setting: an argument vector to which
// the path or URL is appended; by default xdg-open when it is installed, else none). The opener
// is started detached, so no request blocks. Safe from any thread.
class Workspace {
public:
    // The process-wide workspace.
    static Workspace& shared();
    // Told of every request as it is recorded (on the caller's thread), for transcripts.
    using RequestObserver = std::function<void(const WorkspaceRequest& request)>;
    static void setRequestObserver(RequestObserver observer);

    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    void setOpener(std::vector<std::string> argv);
    std::vector<std::string> opener() const;

    // Extensions compare without regard to ASCII case, without the dot.
    void registerExtension(std::string_view extension, std::string applicationName);
    std::optional<std::string> applicationForExtension(std::string_view extension) const;

    // Installed applications by bundle identifier; the application's name is the last component
    // of its bundle path without the extension.
    void registerApplication(std::string bundleIdentifier, std::string bundlePath);
    std::optional<std::string> installedApplicationPath(std::string_view bundleIdentifier) const;
    // An application that runs in this process: installed under "/Applications/NAME.app", and
    // openFile hands it the files asked of it by that name instead of starting the opener.
    void registerInProcessApplication(std::string bundleIdentifier, std::string name,
                                      std::shared_ptr<InProcessApplication> application);
    std::shared_ptr<InProcessApplication>
    inProcessApplication(std::string_view bundleIdentifier) const;
    // Running applications, in launch order.
    void setApplicationRunning(std::string bundleIdentifier, std::string bundlePath, bool running);
    std::vector<std::string> runningApplicationPaths(std::string_view bundleIdentifier) const;

    // Opens an existing file or folder; `application` names the one asked for (recorded; the
    // opener decides on Linux). False when the path does not exist or the opener cannot start.
    bool openFile(const std::string& path, const std::string& application, bool activate);
    // Opens a URL with a scheme ("https:", "file:", ...); anything else is refused.
    bool openURL(const std::string& url);
    // Shows an existing item in the file browser: its parent folder is opened.
    bool selectFile(const std::string& path);
    // Launches an installed application by name; false when none of that name is registered.
    bool launchApplication(const std::string& name);
    void activateApplication(const std::string& name);
    std::string frontApplication() const;

    std::vector<WorkspaceRequest> requests() const;
    void clearRequestsForTesting();

private:
    bool startOpener(const std::string& target);
    std::shared_ptr<InProcessApplication> inProcessApplicationNamed(std::string_view name) const;
    void reapChildren();
    void record(WorkspaceRequest request);

    mutable std::mutex mutex_;
    std::vector<std::string> opener_;
    std::map<std::string, std::string, std::less<>> extensions_;
    std::map<std::string, std::string, std::less<>> installed_;
    std::vector<std::pair<std::string, std::string>> running_;
    // bundle identifier -> (name, application)
    std::map<std::string, std::pair<std::string, std::shared_ptr<InProcessApplication>>,
             std::less<>>
        inProcess_;
    std::vector<WorkspaceRequest> requests_;
    std::vector<int> children_;
    std::string front_;
};

} // namespace plat
