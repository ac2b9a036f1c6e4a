#pragma once

namespace host {
class ICommandSequence;
} // namespace host

namespace qv {

// Every host command processed while one of these lives makes one undo step. There is no abort:
// what was done stays done.
class MyCommandSequence {
public:
    // A non-null name is the string-table key of the step's name.
    explicit MyCommandSequence(const char* name);
    ~MyCommandSequence();
    MyCommandSequence(const MyCommandSequence&) = delete;
    MyCommandSequence& operator=(const MyCommandSequence&) = delete;

    host::ICommandSequence* sequence() const { return sequence_; }

private:
    host::ICommandSequence* sequence_ = nullptr; // null when the host gave none
};

} // namespace qv
