// qvtool dialog NIBFILE [--script FILE] [--progress N]: runs the nib as a modal dialog (or, with
// --progress, as the progress window over N items) under the script-file driver, or the default
// driver without a script; prints the transcript (windows with their control values, alerts)
// and the result.

#include "Verb.h"

#include "foundation/nibDialogs.h"
#include "foundation/strings.h"
#include "platform/core/Bundle.h"
#include "platform/core/Value.h"
#include "platform/core/fileSystem.h"
#include "platform/core/numberText.h"
#include "platform/core/standardFolders.h"
#include "platform/ui/DefaultDriver.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptFileDriver.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// More items than a person would watch a progress window for.
constexpr std::int64_t kMaxProgressItems = 100000;

unsigned char nextItem(const plat::Value&, long, plat::Panel*, void*) {
    return 1;
}

// A bundle of this run's own in the private temporary folder, holding the nib under the name
// the run loads; removed at the end.
class RunBundle {
public:
    RunBundle(const std::string& nibFile, const std::string& nibName) {
        std::string error;
        const auto temp = plat::privateTemporaryFolder(&error);
        if (!temp) {
            throw VerbError{"no temporary folder: " + error};
        }
        folder_ = *temp + "/qvtool-dialog-" + std::to_string(::getpid()) + ".bundle";
        plat::removeItem(folder_);
        if (!plat::createFolders(folder_ + "/Resources", &error)) {
            throw VerbError{"cannot make " + folder_ + ": " + error};
        }
        // A nib file that is not there stays missing, and the dialog reports it as it would.
        if (plat::fileExists(nibFile) &&
            !plat::copyItem(nibFile, folder_ + "/Resources/" + nibName + ".nib", &error)) {
            plat::removeItem(folder_);
            throw VerbError{"cannot read " + nibFile + ": " + error};
        }
        bundle_ = plat::Bundle::atPath(folder_);
    }
    ~RunBundle() { plat::removeItem(folder_); }
    RunBundle(const RunBundle&) = delete;
    RunBundle& operator=(const RunBundle&) = delete;
    const std::shared_ptr<plat::Bundle>& bundle() const { return bundle_; }

private:
    std::string folder_;
    std::shared_ptr<plat::Bundle> bundle_;
};

int runDialog(std::span<const std::string> args) {
    std::optional<std::string> nibFile;
    std::optional<std::string> script;
    std::optional<std::int64_t> progress;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--script" && i + 1 < args.size()) {
            script = args[++i];
        } else if (args[i] == "--progress" && i + 1 < args.size()) {
            progress = plat::parseInteger(args[++i]);
            if (!progress || *progress < 0 || *progress > kMaxProgressItems) {
                throw VerbError{"--progress needs a count from 0 to " +
                                std::to_string(kMaxProgressItems)};
            }
        } else if (!nibFile && !args[i].starts_with("--")) {
            nibFile = args[i];
        } else {
            throw VerbError{"unexpected argument '" + args[i] + "'"};
        }
    }
    if (!nibFile) {
        throw VerbError{"no nib file given"};
    }
    std::shared_ptr<plat::Driver> driver;
    if (script) {
        std::string error;
        driver = plat::ScriptFileDriver::fromFile(*script, error);
        if (!driver) {
            throw VerbError{"script " + *script + ": " + error};
        }
    } else {
        driver = std::make_shared<plat::DefaultDriver>();
    }
    const std::string nibName =
        progress ? std::string("Progress") : std::filesystem::path(*nibFile).stem().string();
    RunBundle run(*nibFile, nibName);
    qv::gBundle = run.bundle();
    plat::ScopedDriver scope(driver);

    long result = 0;
    if (progress) {
        plat::Value items = plat::Value::array();
        for (std::int64_t i = 0; i < *progress; ++i) {
            items.append(plat::Value(i));
        }
        result = qv::doProgressDialog(items, &nextItem, nullptr) ? 1 : 0;
    } else {
        result = qv::doModalDialog(nibName, nullptr, nullptr);
    }
    qv::gBundle.reset();
    std::fputs(driver->transcript().toText().c_str(), stdout);
    std::printf("result %ld\n", result);
    return 0;
}

const VerbRegistrar kDialog{
    {"dialog", "dialog NIBFILE [--script FILE] [--progress N]  run a nib dialog, print its result",
     runDialog}};

} // namespace
