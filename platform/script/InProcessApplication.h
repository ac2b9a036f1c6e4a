#pragma once

#include "platform/script/ScriptRequest.h"
#include "platform/script/ScriptResult.h"

#include <string>

namespace plat {

// An application that runs inside this process: the workspace opens files in it and the script
// host sends it questions. Implementations are called on the caller's thread and guard
// themselves.
class InProcessApplication {
public:
    virtual ~InProcessApplication() = default;
    // Opens an existing file (an absolute path); false when the application cannot open it.
    virtual bool openFile(const std::string& path) = 0;
    // Answers one question; a failure is a result with an error, never an exception.
    virtual ScriptResult answer(const ScriptRequest& request) = 0;
};

} // namespace plat
