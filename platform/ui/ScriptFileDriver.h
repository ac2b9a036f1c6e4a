#pragma once

#include "platform/ui/ScriptedDriver.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

struct ScriptLimits {
    std::uintmax_t maxBytes = 1u << 20; // a script is typed by a person
    size_t maxSteps = 100000;
};

// The command line's driver: the steps of a script file, one per line ('#' starts a comment):
//
//   alert 1|2|3 [match]          window <title part>         text <control> <text>
//   value <control> <n>          state <control> <n>         select <control> <r,r,...>|none
//   click <control>              doubleclick <control> <row> key return|escape|tab|<text> [mods]
//   modifiers <mods>|none        wait <seconds>              open <path>|cancel
//   save <path>|cancel           menu <item title>|none      mouse <window title>|none
//
// A control is a tag (digits) or an identifier; mods are command,shift,option,control. Unlike
// the strict test driver, once the script is used up it answers like the default driver
// (dialogs are cancelled); what did not go as scripted is an error in the transcript.
class ScriptFileDriver : public ScriptedDriver {
public:
    static std::shared_ptr<ScriptFileDriver> fromText(std::string_view script, std::string& error,
                                                      const ScriptLimits& limits = {});
    static std::shared_ptr<ScriptFileDriver> fromFile(const std::filesystem::path& path,
                                                      std::string& error,
                                                      const ScriptLimits& limits = {});

protected:
    bool modalStep(ModalSession& session) override;
};

} // namespace plat
