#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

// A qvtool verb: its name, a one-line usage and the function that runs it.
// run() gets the arguments after the verb and returns the exit code (0 success, 1 handled error).
struct Verb {
    std::string name;
    std::string usage;
    std::function<int(std::span<const std::string> args)> run;
};

// The verb table. Each verb file registers itself with a static VerbRegistrar.
class VerbTable {
public:
    static VerbTable& instance();
    void add(Verb verb);
    const Verb* find(std::string_view name) const;
    const std::map<std::string, Verb, std::less<>>& verbs() const { return verbs_; }

private:
    std::map<std::string, Verb, std::less<>> verbs_;
};

struct VerbRegistrar {
    explicit VerbRegistrar(Verb verb) { VerbTable::instance().add(std::move(verb)); }
};

// Thrown by a verb for a handled error: main prints the message on one line and exits 1.
struct VerbError {
    std::string message;
};

// An argument read whole as a number of type T, without the locale; nothing when any of it is
// no part of the number or it lies outside T (a real also when it is not finite).
template <class T>
std::optional<T> numberArgument(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

// A whole-number argument; VerbError "WHAT must be a whole number: TEXT" otherwise.
inline std::int64_t integerArgument(const std::string& text, const char* what) {
    if (const auto value = numberArgument<std::int64_t>(text)) {
        return *value;
    }
    throw VerbError{std::string(what) + " must be a whole number: " + text};
}
