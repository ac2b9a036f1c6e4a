/*
 * Holds the process-wide fault switches and records, each built on first use, and the hooks that
 * add to the records under their mutex.
 */
#include "faults.h"

namespace host::testing {

Faults& faults() {
    static Faults f;
    return f;
}

Records& records() {
    static Records r;
    return r;
}

} // namespace host::testing

namespace host::detail {

void noteLabelWrite(IDataBase* db, UID uid, std::string_view key, const std::u16string& text) {
    auto& r = testing::records();
    std::lock_guard lock(r.mutex);
    r.labels.push_back({db, uid, std::string(key), text});
}

int32_t noteCommand(ClassID classID) {
    auto& r = testing::records();
    std::lock_guard lock(r.mutex);
    // A class seen for the first time starts at 0 in the map, so its first command answers 1.
    return ++r.commands[classID];
}

int32_t noteExport() {
    auto& r = testing::records();
    std::lock_guard lock(r.mutex);
    return ++r.exports;
}

void noteSignal(testing::ResponderSignal signal) {
    auto& r = testing::records();
    std::lock_guard lock(r.mutex);
    r.signals.push_back(std::move(signal));
}

} // namespace host::detail
