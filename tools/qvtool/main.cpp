/*
 * Turns a command line into one run of a verb. main looks up the first argument in the verb table,
 * checks the remaining ones against that verb's usage text, sets up the environment and calls run.
 * The usage text is thus also the list of options a verb accepts. What run returns becomes the
 * exit code; a failed check or an exception ends in a message on stderr and 1.
 */
#include "Verb.h"
#include "environment.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

VerbTable& VerbTable::instance() {
    // Built on the first call, so a static initializer in another source file can use the table
    // whatever order the files are initialized in.
    static VerbTable table;
    return table;
}

void VerbTable::add(Verb verb) {
    // The name is copied, not moved out of verb, because main's messages still read it from the
    // stored verb. A second verb with the same name replaces the first.
    auto name = verb.name;
    verbs_.insert_or_assign(std::move(name), std::move(verb));
}

const Verb* VerbTable::find(std::string_view name) const {
    auto it = verbs_.find(name);
    return it == verbs_.end() ? nullptr : &it->second;
}

namespace {

void printHelp(std::FILE* out) {
    std::fputs("usage: qvtool VERB [ARGS...]\n\nverbs:\n", out);
    for (const auto& [name, verb] : VerbTable::instance().verbs()) {
        std::fprintf(out, "  %s\n", verb.usage.c_str());
    }
}

// The options a verb's usage names ("-o", "--group", ...).
bool namedInUsage(const Verb& verb, std::string_view option) {
    std::size_t at = 0;
    // For "--pre", the hit inside "--preset NAME" is followed by 's', so it does not count and the
    // search goes on behind it.
    while ((at = verb.usage.find(option, at)) != std::string::npos) {
        const std::size_t end = at + option.size();
        const bool startsWord = at == 0 || std::strchr(" [(|", verb.usage[at - 1]) != nullptr;
        const bool endsWord =
            end == verb.usage.size() || std::strchr(" ])|.,", verb.usage[end]) != nullptr;
        if (startsWord && endsWord) {
            return true;
        }
        at = end;
    }
    return false;
}

// "--help" and options the verb does not know are usage errors, before the verb runs: a verb
// would take them for a file name or a value. Negative numbers and "-" stay arguments.
std::optional<std::string> usageError(const Verb& verb, std::span<const std::string> args) {
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            return "usage: qvtool " + verb.usage;
        }
        // "-o" and "--place" count as options here; "-5" and a bare "--" do not and reach the
        // verb.
        const bool optionLike = arg.size() > 1 && arg[0] == '-' &&
                                (std::isalpha(static_cast<unsigned char>(arg[1])) != 0 ||
                                 (arg[1] == '-' && arg.size() > 2));
        if (optionLike && !namedInUsage(verb, arg)) {
            return "unknown option " + arg + " (usage: qvtool " + verb.usage + ")";
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    // A write past a file-size limit is an error the verb reports, not a silent death.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp(args.empty() ? stderr : stdout);
        return args.empty() ? 1 : 0;
    }
    const Verb* verb = VerbTable::instance().find(args[0]);
    if (verb == nullptr) {
        std::fprintf(stderr, "qvtool: unknown verb '%s' (see qvtool --help)\n", args[0].c_str());
        return 1;
    }
    const auto verbArgs = std::span<const std::string>(args).subspan(1);
    if (const auto error = usageError(*verb, verbArgs)) {
        std::fprintf(stderr, "qvtool %s: %s\n", verb->name.c_str(), error->c_str());
        return 1;
    }
    try {
        // Inside the try, so a failing setup is reported like a failing verb.
        setupToolEnvironment();
        return verb->run(verbArgs);
    } catch (const VerbError& e) {
        std::fprintf(stderr, "qvtool %s: %s\n", verb->name.c_str(), e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvtool %s: %s\n", verb->name.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "qvtool %s: unexpected failure\n", verb->name.c_str());
    }
    return 1;
}
