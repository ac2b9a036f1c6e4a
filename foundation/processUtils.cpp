/*
 * Runs a child program for its output, or a batch of operations on a queue, and blocks the caller
 * until the work has ended.
 */
#include "foundation/processUtils.h"

#include "platform/core/OperationQueue.h"
#include "platform/core/childProcess.h"

namespace qv {

std::optional<plat::Value::Data> dataWithShellScript(const std::string& path,
                                                     const std::vector<std::string>& arguments,
                                                     int* exitStatus) {
    const auto result = plat::runProcess(path, arguments);
    if (!result) {
        return std::nullopt;
    }
    // A child killed by signal 9 reports 137; one that exits with 3 reports 3. When the start
    // failed, exitStatus was not written.
    if (exitStatus != nullptr) {
        *exitStatus = result->termSignal != 0 ? 128 + result->termSignal : result->exitStatus;
    }
    return plat::Value::Data(result->standardOutput.begin(), result->standardOutput.end());
}

void processOperations(const std::vector<std::function<void()>>& operations) {
    plat::OperationQueue queue;
    for (const auto& op : operations) {
        queue.addOperation(op);
    }
    queue.waitUntilAllOperationsAreFinished();
}

} // namespace qv
