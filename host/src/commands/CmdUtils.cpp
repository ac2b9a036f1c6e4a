/*
 * Runs one command from start to finish: faults set for tests are checked first, the undo history
 * then captures the target database, Do runs, and a success marks the database modified and
 * records a step. The outcome is both returned and stored as the global error code. The two
 * sequence functions hand over to the application's history, which gathers the commands run
 * between them.
 */
#include "host/CmdUtils.h"

#include "export/PDFExport.h"
#include "faults.h"
#include "host/Application.h"
#include "host/IDataBase.h"

#include <exception>

namespace host::CmdUtils {

ErrorCode ProcessCommand(Command* cmd) {
    if (cmd == nullptr) {
        SetGlobalErrorCode(kFailure);
        return kFailure;
    }
    const int32_t call = detail::noteCommand(cmd->GetClassID());
    if (detail::inExport()) {
        detail::noteExportCommand();
    }
    const auto& failing = testing::faults().failCommand;
    // Both fault checks return before willProcess, so a forced failure reaches neither the
    // document nor the history.
    if (const auto it = failing.find(cmd->GetClassID()); it != failing.end()) {
        SetGlobalErrorCode(it->second);
        return it->second;
    }
    const auto& failingCalls = testing::faults().failCommandCall;
    if (const auto it = failingCalls.find(cmd->GetClassID());
        it != failingCalls.end() && it->second.count(call) != 0) {
        SetGlobalErrorCode(kFailure);
        return kFailure;
    }
    UndoHistory& history = GetApplication().history();
    IDataBase* db = cmd->GetTargetDataBase();
    // During an export nothing is recorded, and the modified flag is not set either.
    const bool recorded =
        cmd->IsUndoable() && db != nullptr && db->IsValid() && !detail::inExport();
    if (recorded) {
        history.willProcess(db);
    }
    ErrorCode err = kFailure;
    try {
        err = cmd->Do();
    } catch (const std::exception&) {
        // A command never lets an exception reach its caller; the host reports a failure.
        err = kFailure;
    }
    // Do may have left the database invalid, so it is tested again.
    if (err == kSuccess && recorded && db->IsValid()) {
        db->SetModified(true);
        history.didProcess(cmd->GetName(), db);
    }
    SetGlobalErrorCode(err);
    return err;
}

ICommandSequence* BeginCommandSequence() {
    return GetApplication().history().beginSequence();
}

void EndCommandSequence(ICommandSequence* sequence) {
    GetApplication().history().endSequence(sequence);
}

} // namespace host::CmdUtils
