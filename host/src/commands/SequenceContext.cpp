/*
 * Keeps a command sequence open for the object's lifetime; Update ends it and begins another under
 * the same name.
 */
#include "host/SequenceContext.h"

#include "host/CmdUtils.h"

namespace host {

SequenceContext::SequenceContext() : sequence_(CmdUtils::BeginCommandSequence()) {}

SequenceContext::~SequenceContext() {
    CmdUtils::EndCommandSequence(sequence_);
}

void SequenceContext::Update() {
    // Copied first, because ending the sequence destroys it.
    const PMString name = sequence_ == nullptr ? PMString() : sequence_->GetName();
    CmdUtils::EndCommandSequence(sequence_);
    sequence_ = CmdUtils::BeginCommandSequence();
    sequence_->SetName(name);
}

} // namespace host
