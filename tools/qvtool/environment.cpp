#include "environment.h"

#include "foundation/strings.h"
#include "platform/core/Bundle.h"
#include "platform/core/Workspace.h"
#include "platform/script/WorkbookApplication.h"

#include <filesystem>
#include <system_error>

void setupToolEnvironment() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        qv::setupCocoa(plat::Bundle::atPath(self.parent_path() / "qvtool.bundle"));
    }
    // Alerts read as the user would read them, in the language of the environment.
    qv::setupStrings(-1);
    plat::WorkbookApplication::install(plat::Workspace::shared());
}
