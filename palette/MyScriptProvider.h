#pragma once

#include "host/CPMUnknown.h"
#include "host/IScriptProvider.h"

namespace qv {

// The plug-in's answers to the host's scripts, working on the front document as the palette
// would:
//   "setDataSource PATH [SHEET]"  the data file (and sheet) stored where a chosen file goes:
//                                 on the document, in text-frame mode on the one selected item
//   "setMode 0|1"                 document mode or text-frame mode
//   "runSettings"                 the run-settings dialog with the palette's table: the
//                                 confirmed settings as JSON, "cancelled", or the key of why
//                                 no dialog was shown
// An open palette reads the change at its next tick.
class MyScriptProvider : public host::CPMUnknown<host::IScriptProvider> {
public:
    using CPMUnknown::CPMUnknown;

    // IScriptProvider:
    std::vector<std::string> GetRequestNames() const override;
    host::ErrorCode HandleRequest(const std::string& name, const std::vector<std::string>& args,
                                  std::string& reply) override;
};

} // namespace qv
