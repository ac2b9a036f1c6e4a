/*
 * Passes requests to open files, folders and URLs to an in-process application or an external
 * opener command, and logs them with their outcome. The registrations, the log, the front
 * application and the child pids are shared state behind mutex_, which is released before a
 * process is spawned or an application or observer is called. Each request method works out its
 * result first, then hands it to record(), which logs it and notifies the observer.
 */
#include "platform/core/Workspace.h"

#include "platform/core/childProcess.h"
#include "platform/script/InProcessApplication.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace plat {

namespace {

// Changes only A to Z, whatever the locale, so "TXT" and "txt" share a map entry and the bytes of
// UTF-8 letters stay as they are.
std::string lowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

bool isAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A URL must start with a scheme, so it can never reach the opener as an option.
bool hasScheme(std::string_view url) {
    // "mailto:a" passes; ":a" and "-x:a" fail on the first character, "a b:c" on the space.
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(url.front())) {
        return false;
    }
    return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return isAsciiAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

// An absolute path never begins with "-", so the opener cannot take it for an option.
std::optional<std::string> existingAbsolute(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    // The error_code overloads turn a failed lookup into nullopt where the others would throw. A
    // relative path is resolved against the current directory.
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    if (ec || !std::filesystem::exists(absolute, ec)) {
        return std::nullopt;
    }
    return absolute.string();
}

// Cuts the folder and the last extension: "/Applications/My.Tool.app" gives "My.Tool".
std::string applicationName(const std::string& bundlePath) {
    return std::filesystem::path(bundlePath).stem().string();
}

} // namespace

Workspace& Workspace::shared() {
    static Workspace workspace;
    return workspace;
}

Workspace::Workspace() {
    // If xdg-open is not found, opener_ stays empty until setOpener is called.
    if (auto xdg = findExecutable("xdg-open")) {
        opener_.push_back(std::move(*xdg));
    }
}

Workspace::~Workspace() {
    // Children still running are left to end by themselves.
    reapChildren();
}

// argv is the command with its leading arguments; startOpener appends the target as the last one.
// An empty vector turns starting off.
void Workspace::setOpener(std::vector<std::string> argv) {
    std::lock_guard lock(mutex_);
    opener_ = std::move(argv);
}

std::vector<std::string> Workspace::opener() const {
    std::lock_guard lock(mutex_);
    return opener_;
}

void Workspace::registerExtension(std::string_view extension, std::string applicationName) {
    std::lock_guard lock(mutex_);
    // Only the case is normalised: "txt" and ".txt" are different keys.
    extensions_[lowerAscii(extension)] = std::move(applicationName);
}

std::optional<std::string> Workspace::applicationForExtension(std::string_view extension) const {
    std::lock_guard lock(mutex_);
    const auto it = extensions_.find(lowerAscii(extension));
    if (it == extensions_.end() || extension.empty()) {
        return std::nullopt;
    }
    return it->second;
}

void Workspace::registerApplication(std::string bundleIdentifier, std::string bundlePath) {
    std::lock_guard lock(mutex_);
    installed_[std::move(bundleIdentifier)] = std::move(bundlePath);
}

std::optional<std::string>
Workspace::installedApplicationPath(std::string_view bundleIdentifier) const {
    std::lock_guard lock(mutex_);
    const auto it = installed_.find(bundleIdentifier);
    if (it == installed_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void Workspace::setApplicationRunning(std::string bundleIdentifier, std::string bundlePath,
                                      bool running) {
    std::lock_guard lock(mutex_);
    auto entry = std::make_pair(std::move(bundleIdentifier), std::move(bundlePath));
    // Removing the exact pair first prevents duplicates and moves a repeated start to the end. One
    // identifier may still appear with several paths.
    std::erase(running_, entry);
    if (running) {
        running_.push_back(std::move(entry));
    }
}

std::vector<std::string>
Workspace::runningApplicationPaths(std::string_view bundleIdentifier) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    for (const auto& [id, path] : running_) {
        if (id == bundleIdentifier) {
            paths.push_back(path);
        }
    }
    return paths;
}

bool Workspace::openFile(const std::string& path, const std::string& application, bool activate) {
    WorkspaceRequest request{WorkspaceRequest::Kind::kOpenFile, path, application, activate, false};
    if (const auto absolute = existingAbsolute(path)) {
        // The lookup releases mutex_ before it returns, so the application may call back into this
        // object. The shared_ptr keeps it alive even if its registration is replaced meanwhile.
        if (const auto inProcess = inProcessApplicationNamed(application)) {
            request.succeeded = inProcess->openFile(*absolute);
        } else {
            request.succeeded = startOpener(*absolute);
        }
    }
    // The front application changes only after success, and before record(), so an observer
    // already sees the new one.
    if (request.succeeded && activate && !application.empty()) {
        std::lock_guard lock(mutex_);
        front_ = application;
    }
    const bool ok = request.succeeded;
    record(std::move(request));
    return ok;
}

void Workspace::registerInProcessApplication(std::string bundleIdentifier, std::string name,
                                             std::shared_ptr<InProcessApplication> application) {
    // registerApplication locks mutex_ itself, so it runs before the lock below. The stem of the
    // path is the name, which lets launchApplication find it: "Demo" gives
    // "/Applications/Demo.app".
    registerApplication(bundleIdentifier, "/Applications/" + name + ".app");
    std::lock_guard lock(mutex_);
    inProcess_.insert_or_assign(std::move(bundleIdentifier),
                                std::make_pair(std::move(name), std::move(application)));
}

std::shared_ptr<InProcessApplication>
Workspace::inProcessApplication(std::string_view bundleIdentifier) const {
    std::lock_guard lock(mutex_);
    const auto it = inProcess_.find(bundleIdentifier);
    return it == inProcess_.end() ? nullptr : it->second.second;
}

std::shared_ptr<InProcessApplication>
Workspace::inProcessApplicationNamed(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& [identifier, entry] : inProcess_) {
        // An empty name matches nothing, so openFile without an application goes to the opener.
        if (!name.empty() && entry.first == name) {
            return entry.second;
        }
    }
    return nullptr;
}

bool Workspace::openURL(const std::string& url) {
    WorkspaceRequest request{WorkspaceRequest::Kind::kOpenURL, url, "", false, false};
    request.succeeded = hasScheme(url) && startOpener(url);
    const bool ok = request.succeeded;
    record(std::move(request));
    return ok;
}

bool Workspace::selectFile(const std::string& path) {
    WorkspaceRequest request{WorkspaceRequest::Kind::kSelectFile, path, "", false, false};
    if (const auto absolute = existingAbsolute(path)) {
        // The opener gets the containing folder: for /a/b.txt that is /a.
        request.succeeded = startOpener(std::filesystem::path(*absolute).parent_path().string());
    }
    const bool ok = request.succeeded;
    record(std::move(request));
    return ok;
}

bool Workspace::launchApplication(const std::string& name) {
    WorkspaceRequest request{WorkspaceRequest::Kind::kLaunchApplication, name, name, false, false};
    {
        std::lock_guard lock(mutex_);
        // Success means that a registered bundle path has this name as its stem; no process is
        // started here.
        request.succeeded =
            !name.empty() && std::any_of(installed_.begin(), installed_.end(), [&](const auto& e) {
                return applicationName(e.second) == name;
            });
    }
    const bool ok = request.succeeded;
    record(std::move(request));
    return ok;
}

void Workspace::activateApplication(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        front_ = name;
    }
    record({WorkspaceRequest::Kind::kActivateApplication, name, name, true, true});
}

std::string Workspace::frontApplication() const {
    std::lock_guard lock(mutex_);
    return front_;
}

std::vector<WorkspaceRequest> Workspace::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Registrations, running applications and the opener stay as they were.
void Workspace::clearRequestsForTesting() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    front_.clear();
}

// Without an opener the request counts as done: there is nothing to hand it to.
bool Workspace::startOpener(const std::string& target) {
    // Works on a copy, so mutex_ is free while the process is spawned.
    std::vector<std::string> argv = opener();
    if (argv.empty()) {
        return true;
    }
    argv.push_back(target);
    const auto pid = spawnDetached(argv);
    // Each start also collects children that have ended, so the list does not fill up with them.
    // The new pid is added afterwards, under a fresh lock, because reapChildren takes mutex_
    // itself.
    reapChildren();
    if (!pid) {
        return false;
    }
    std::lock_guard lock(mutex_);
    children_.push_back(*pid);
    return true;
}

void Workspace::reapChildren() {
    std::lock_guard lock(mutex_);
    std::erase_if(children_, [](int pid) { return reapDetached(pid); });
}

namespace {

// The observer is shared by the whole process while mutex_ belongs to one Workspace, so it has a
// lock of its own.
std::mutex& observerMutex() {
    static std::mutex m;
    return m;
}

Workspace::RequestObserver& observerSlot() {
    static Workspace::RequestObserver observer;
    return observer;
}

} // namespace

void Workspace::setRequestObserver(RequestObserver observer) {
    std::lock_guard lock(observerMutex());
    observerSlot() = std::move(observer);
}

void Workspace::record(WorkspaceRequest request) {
    // The observer is copied out and called with no lock held, so it may call requests() or
    // setRequestObserver(). The request is logged first, so the observer finds it in the list. A
    // replaced observer can still receive a call that had already copied it.
    RequestObserver observer;
    {
        std::lock_guard lock(observerMutex());
        observer = observerSlot();
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    if (observer) {
        observer(request);
    }
}

} // namespace plat
