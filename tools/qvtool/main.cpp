#include "Verb.h"
#include "environment.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

VerbTable& VerbTable::instance() {
    static VerbTable table;
    return table;
}

void VerbTable::add(Verb verb) {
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
    try {
        setupToolEnvironment();
        return verb->run(std::span<const std::string>(args).subspan(1));
    } catch (const VerbError& e) {
        std::fprintf(stderr, "qvtool %s: %s\n", verb->name.c_str(), e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvtool %s: %s\n", verb->name.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "qvtool %s: unexpected failure\n", verb->name.c_str());
    }
    return 1;
}
