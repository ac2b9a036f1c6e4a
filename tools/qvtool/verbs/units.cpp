// qvtool units parse TEXT UNIT: the typed text read in the unit, in points.
// qvtool units show VALUE UNIT [--digits N | --fixed [--suffix]]: VALUE points as a field shows
// them in the unit (shortest float text), with N decimals at most, or as the fixed-point text.

#include "Verb.h"

#include "foundation/units.h"
#include "platform/core/numberText.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

// The parsed integer is cast straight to the enum with no range check, so zero, negative and
// unnamed values reach the callers; runShow has its own case for units of 0 and below.
qv::MyUnits unitArgument(const std::string& text) {
    const auto unit = plat::parseInteger(text);
    if (!unit) {
        throw VerbError{"UNIT must be an integer: " + text};
    }
    return static_cast<qv::MyUnits>(*unit);
}

// The text is parsed as a double and then narrowed to float, the type the unit functions work
// with, so digits beyond float precision are lost here.
float valueArgument(const std::string& text) {
    const auto value = plat::parseDouble(text);
    if (!value) {
        throw VerbError{"VALUE must be a number of points: " + text};
    }
    return static_cast<float>(*value);
}

int runParse(std::span<const std::string> args) {
    if (args.size() != 2) {
        throw VerbError{"expected: units parse TEXT UNIT"};
    }
    // UNIT governs only the reading of the text. The result is in points and is printed as points,
    // whatever unit was given.
    const float points = qv::floatWithString(args[0], unitArgument(args[1]));
    std::printf("%s\n", qv::stringWithFloat(points, qv::MyUnits::kPoints).c_str());
    return 0;
}

int runShow(std::span<const std::string> args) {
    if (args.size() < 2) {
        throw VerbError{"expected: units show VALUE UNIT [--digits N | --fixed [--suffix]]"};
    }
    const float value = valueArgument(args[0]);
    const qv::MyUnits unit = unitArgument(args[1]);
    // Optional, so that "--digits 0" stays distinct from no --digits at all.
    std::optional<long> digits;
    bool fixed = false;
    bool suffix = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        // A trailing --digits with no number after it fails this test and ends up in the last
        // branch as an unexpected argument. When the option is repeated, the last number wins.
        if (args[i] == "--digits" && i + 1 < args.size()) {
            const auto n = plat::parseInteger(args[++i]);
            if (!n) {
                throw VerbError{"--digits needs an integer"};
            }
            digits = static_cast<long>(*n);
        } else if (args[i] == "--fixed") {
            fixed = true;
        } else if (args[i] == "--suffix") {
            suffix = true;
        } else {
            throw VerbError{"unexpected argument '" + args[i] + "'"};
        }
    }
    // The combinations are checked after the loop, so "--suffix --fixed" is accepted just like
    // "--fixed --suffix".
    if (digits && fixed) {
        throw VerbError{"--digits and --fixed exclude each other"};
    }
    if (suffix && !fixed) {
        throw VerbError{"--suffix goes with --fixed"};
    }
    std::string text;
    if (fixed) {
        // Unit 0 shows a plain integer; every other unit a 16.16 value in points.
        const bool plain = static_cast<long>(unit) <= 0;
        // The value stays in points here, and stringWithFixed is told the unit to show. In 16.16
        // form 1.5 points is 98304, that is 1.5 * 65536.
        const std::int32_t v =
            qv::unitToFixed(value, plain ? qv::MyUnits::kNone : qv::MyUnits::kPoints);
        text = qv::stringWithFixed(v, unit, suffix);
    } else if (digits) {
        // ptsToUnit changes its argument in place, and stringWithFloatAndDigits takes no unit, so
        // the conversion has to come first. The branch below passes points and the unit together
        // instead.
        float shown = value;
        qv::ptsToUnit(shown, unit);
        text = qv::stringWithFloatAndDigits(shown, *digits);
    } else {
        text = qv::stringWithFloat(value, unit);
    }
    std::printf("%s\n", text.c_str());
    return 0;
}

const VerbRegistrar kUnits{
    {"units",
     "units parse TEXT UNIT | show VALUE UNIT [--digits N | --fixed [--suffix]]  number text of "
     "dialog fields (points)",
     [](std::span<const std::string> args) {
         if (args.empty()) {
             throw VerbError{"expected 'parse' or 'show'"};
         }
         if (args[0] == "parse") {
             return runParse(args.subspan(1));
         }
         if (args[0] == "show") {
             return runShow(args.subspan(1));
         }
         throw VerbError{"unknown units command '" + args[0] + "'"};
     }}};

} // namespace
