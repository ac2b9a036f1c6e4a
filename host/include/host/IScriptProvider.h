#pragma once

#include "host/IPMUnknown.h"

#include <string>
#include <vector>

namespace host {

// A plug-in's answers to scripts: named requests with text arguments and a text reply. The
// host finds providers in the service registry under kService::kScriptProvider and offers a
// request to each in turn until one knows its name. Main thread only.
class IScriptProvider : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kScriptProvider;

    // The names of the requests the provider answers.
    virtual std::vector<std::string> GetRequestNames() const = 0;
    // kSuccess with the reply; kInvalidItem for a request the provider does not know (reply
    // untouched); another code with the reason in the reply when the request fails.
    virtual ErrorCode HandleRequest(const std::string& name, const std::vector<std::string>& args,
                                    std::string& reply) = 0;
};

} // namespace host
