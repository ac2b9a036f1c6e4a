#pragma once

#include "host/ICommandSequence.h"
#include "host/IDataBase.h"
#include "host/PMString.h"

#include <memory>
#include <vector>

namespace host {

// The undo steps: one per command outside a sequence, one per outermost sequence. Label
// writes and direct sets make none. Real undo keeps a copy of the database from before each
// step; it is off by default because long command runs on large documents would copy them
// again and again.
class UndoHistory {
public:
    struct Step {
        PMString name;
        IDataBase* db = nullptr; // the database first changed in the step; not owned
        int32_t commandCount = 0;
        std::shared_ptr<const IDataBase::State> before; // with undo on
    };

    const std::vector<Step>& steps() const { return steps_; }
    void clear();
    void SetUndoEnabled(bool enabled) { undoEnabled_ = enabled; }
    bool IsUndoEnabled() const { return undoEnabled_; }
    // Restores the database of the last step and drops the step. kNotAllowed without a copy or
    // when its database was closed.
    ErrorCode Undo();

    // Called by command processing.
    ICommandSequence* beginSequence();
    void endSequence(ICommandSequence* sequence);
    bool inSequence() const { return depth_ > 0; }
    // Before a command changes `db`.
    void willProcess(IDataBase* db);
    // After a command succeeded.
    void didProcess(const PMString& name, IDataBase* db);

private:
    std::vector<Step> steps_;
    bool undoEnabled_ = false;
    int32_t depth_ = 0;
    std::vector<std::unique_ptr<ICommandSequence>> open_;
    Step pending_;
    std::shared_ptr<const IDataBase::State> nextBefore_;
};

} // namespace host
