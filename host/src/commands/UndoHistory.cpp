/*
 * Keeps a stack of undo steps, each holding a database state captured before a change, and undoes
 * by restoring the newest. A command outside a sequence calls willProcess, then didProcess, and
 * becomes a step of its own. Inside a sequence, nested or not, commands add to one pending step,
 * which is pushed when the outermost sequence ends.
 */
#include "host/UndoHistory.h"

#include <algorithm>

namespace host {

void UndoHistory::clear() {
    steps_.clear();
    open_.clear();
    depth_ = 0;
    pending_ = Step{};
    nextBefore_.reset();
}

ErrorCode UndoHistory::Undo() {
    if (steps_.empty()) {
        return kNotAllowed;
    }
    const Step& step = steps_.back();
    // A step without a captured state, as can arise while undo is disabled, is refused and stays
    // on the stack.
    if (step.before == nullptr || step.db == nullptr || !step.db->IsValid()) {
        return kNotAllowed;
    }
    step.db->restoreState(*step.before);
    steps_.pop_back();
    return kSuccess;
}

ICommandSequence* UndoHistory::beginSequence() {
    if (depth_ == 0) {
        pending_ = Step{};
    }
    ++depth_;
    open_.push_back(std::make_unique<ICommandSequence>());
    return open_.back().get();
}

void UndoHistory::endSequence(ICommandSequence* sequence) {
    const auto it = std::find_if(open_.begin(), open_.end(),
                                 [sequence](const auto& s) { return s.get() == sequence; });
    if (sequence == nullptr || it == open_.end()) {
        return;
    }
    if (depth_ == 1) {
        // The outermost sequence names the step.
        pending_.name = open_.front()->GetName();
        // A sequence in which no command was recorded leaves no step behind.
        if (pending_.commandCount > 0) {
            steps_.push_back(std::move(pending_));
        }
        pending_ = Step{};
        open_.clear();
        depth_ = 0;
        return;
    }
    open_.erase(it);
    --depth_;
}

void UndoHistory::willProcess(IDataBase* db) {
    if (!undoEnabled_) {
        return;
    }
    if (depth_ > 0) {
        // Only the first capture is kept, since it holds the state before the whole sequence.
        if (pending_.before == nullptr && (pending_.db == nullptr || pending_.db == db)) {
            pending_.before = db->captureState();
            pending_.db = db;
        }
    } else {
        nextBefore_ = db->captureState();
    }
}

void UndoHistory::didProcess(const PMString& name, IDataBase* db) {
    if (depth_ > 0) {
        ++pending_.commandCount;
        if (pending_.db == nullptr) {
            pending_.db = db;
        }
        return;
    }
    steps_.push_back(Step{name, db, 1, std::move(nextBefore_)});
    nextBefore_.reset();
}

} // namespace host
