/*
 * Begins a host command sequence on construction and ends it on destruction, so leaving the scope
 * early, even by an exception, still closes it; without a sequence both do nothing.
 */
#include "document/MyCommandSequence.h"

#include "foundation/hostConversions.h"
#include "foundation/localization.h"
#include "host/CmdUtils.h"

#include <string>

namespace qv {

MyCommandSequence::MyCommandSequence(const char* name)
    : sequence_(host::CmdUtils::BeginCommandSequence()) {
    if (name != nullptr && sequence_ != nullptr) {
        sequence_->SetName(pmString(Text(localizeString(std::string(name)))));
    }
}

MyCommandSequence::~MyCommandSequence() {
    if (sequence_ != nullptr) {
        host::CmdUtils::EndCommandSequence(sequence_);
    }
}

} // namespace qv
