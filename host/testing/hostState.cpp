#include "host/testing/hostState.h"

#include "host/Application.h"

#include <mutex>

namespace host::testing {

void resetHost() {
    faults() = Faults{};
    GetApplication().reset();
    auto& r = records();
    std::lock_guard lock(r.mutex);
    r.commands.clear();
    r.labels.clear();
    ClearGlobalErrorCode();
}

int32_t commandCount(ClassID classID) {
    auto& r = records();
    std::lock_guard lock(r.mutex);
    const auto it = r.commands.find(classID);
    return it == r.commands.end() ? 0 : it->second;
}

const std::vector<LabelWrite>& labelWrites() {
    return records().labels;
}

} // namespace host::testing
