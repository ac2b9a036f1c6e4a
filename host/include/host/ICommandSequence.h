#pragma once

#include "host/PMString.h"

namespace host {

// An open command sequence: the commands processed until it ends make one undo step.
class ICommandSequence {
public:
    void SetName(PMString name) { name_ = std::move(name); }
    const PMString& GetName() const { return name_; }

private:
    PMString name_;
};

} // namespace host
