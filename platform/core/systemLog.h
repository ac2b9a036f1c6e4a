#pragma once

#include <functional>
#include <string_view>

// The system log: standard error (time, program and process id before each message) or
// syslog. Tests install a sink that takes every message instead.
namespace plat {

enum class SystemLogTarget { kStandardError, kSyslog };

void setSystemLogTarget(SystemLogTarget target);
SystemLogTarget systemLogTarget();

// Writes one message; a line feed is added on standard error. Safe from any thread.
void systemLog(std::string_view message);

using SystemLogSink = std::function<void(std::string_view message)>;

// While a sink is set, messages go only to it. Returns the sink it replaces.
SystemLogSink setSystemLogSinkForTesting(SystemLogSink sink);

} // namespace plat
