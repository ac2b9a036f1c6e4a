#pragma once

#include "host/ICommandSequence.h"

namespace host {

// Keeps a command sequence open for its lifetime.
class SequenceContext {
public:
    SequenceContext();
    ~SequenceContext();
    SequenceContext(const SequenceContext&) = delete;
    SequenceContext& operator=(const SequenceContext&) = delete;

    ICommandSequence* sequence() const { return sequence_; }
    // Closes the current step and opens the next one.
    void Update();

private:
    ICommandSequence* sequence_; // owned by the history until ended
};

} // namespace host
