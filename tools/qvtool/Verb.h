#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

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
