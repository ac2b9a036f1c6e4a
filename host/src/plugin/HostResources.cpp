/*
 * Turns the JSON text of a plug-in's resources into a HostResources value, or into an error
 * message. Parsing is strict: an unknown key, a wrong type, an oversized list or an ID out of
 * range rejects the whole text. parse checks the size and hands the parsed root to readRoot, which
 * walks the sections with the small readers above it. Those readers pass along a path such as
 * bosses[0].interfaces[2], so a message can say where the trouble is.
 */
#include "host/HostResources.h"

#include "files/jsonRead.h"

#include <charconv>
#include <initializer_list>

namespace host {

namespace {

using nlohmann::json;

using detail::jsonFail;

// Rejecting unknown keys makes a misspelt optional key an error instead of a silently missing
// value. The code after a failed check relies on jsonFail not returning.
void checkKeys(const json& object, const std::string& where,
               std::initializer_list<std::string_view> allowed) {
    if (!object.is_object()) {
        jsonFail(where + " is not an object");
    }
    for (const auto& item : object.items()) {
        bool known = false;
        for (std::string_view key : allowed) {
            known = known || item.key() == key;
        }
        if (!known) {
            jsonFail(where + " has an unknown key \"" + item.key() + "\"");
        }
    }
}

// Accepts an unsigned JSON number or a hexadecimal string, so 31 and "0x1F" give the same ID. A
// missing optional key gives 0, which the caller cannot tell from a written 0.
uint32_t readID(const json& object, const char* key, const std::string& where,
                bool required = true) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) {
            jsonFail(where + " lacks \"" + key + "\"");
        }
        return 0;
    }
    // Negative and fractional numbers are not unsigned in the parser's eyes, so they fall through
    // to the failure at the end.
    if (it->is_number_unsigned()) {
        uint64_t v = it->get<uint64_t>();
        if (v > UINT32_MAX) {
            jsonFail(where + ": \"" + key + "\" is out of range");
        }
        return static_cast<uint32_t>(v);
    }
    if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            uint32_t v = 0;
            const char* end = text.data() + text.size();
            auto [ptr, ec] = std::from_chars(text.data() + 2, end, v, 16);
            // Both tests are needed: "0x1G" parses as 1 but stops before the end, and
            // "0x100000000" reaches the end but overflows 32 bits.
            if (ec == std::errc() && ptr == end) {
                return v;
            }
        }
    }
    jsonFail(where + ": \"" + key + "\" is not an ID");
}

const json& readList(const json& object, const char* key, const std::string& where,
                     const HostResources::Limits& limits) {
    // A missing list reads as an empty one. The result is a reference, so the empty array has to
    // be static to outlive the call.
    static const json empty = json::array();
    auto it = object.find(key);
    if (it == object.end()) {
        return empty;
    }
    if (!it->is_array()) {
        jsonFail(where + ": \"" + key + "\" is not a list");
    }
    // The limit holds for one list at a time, not for the total over nested lists.
    if (it->size() > limits.maxEntries) {
        jsonFail(where + ": \"" + key + "\" has too many entries");
    }
    return *it;
}

// Serves both "bosses" and "addIns", which have the same shape; key picks the section and also
// starts the path used in messages.
std::vector<HostResources::Boss> readBosses(const json& root, const char* key,
                                            const HostResources::Limits& limits) {
    std::vector<HostResources::Boss> bosses;
    std::size_t n = 0;
    for (const json& b : readList(root, key, key, limits)) {
        std::string where = std::string(key) + "[" + std::to_string(n++) + "]";
        checkKeys(b, where, {"classID", "interfaces"});
        HostResources::Boss boss;
        boss.classID = readID(b, "classID", where);
        std::size_t m = 0;
        for (const json& i : readList(b, "interfaces", where, limits)) {
            std::string iwhere = where + ".interfaces[" + std::to_string(m++) + "]";
            checkKeys(i, iwhere, {"iid", "implID"});
            boss.interfaces.push_back({readID(i, "iid", iwhere), readID(i, "implID", iwhere)});
        }
        bosses.push_back(std::move(boss));
    }
    return bosses;
}

HostResources readRoot(const json& root, const HostResources::Limits& limits) {
    checkKeys(root, "the file",
              {"format", "version", "pluginID", "bosses", "addIns", "services", "menus"});
    auto format = root.find("format");
    if (format == root.end() || *format != "qvhost-resources") {
        jsonFail("the format is not \"qvhost-resources\"");
    }
    auto version = root.find("version");
    // The integer test comes first because a JSON 1.0 would compare equal to 1.
    if (version == root.end() || !version->is_number_integer() || *version != 1) {
        jsonFail("the version is not 1");
    }
    HostResources res;
    res.pluginID = readID(root, "pluginID", "the file");
    // 0 is what PlugInList answers for an index outside its list, so it cannot also name a
    // plug-in.
    if (res.pluginID == 0) {
        jsonFail("the plug-in ID is 0");
    }
    res.bosses = readBosses(root, "bosses", limits);
    res.addIns = readBosses(root, "addIns", limits);
    std::size_t n = 0;
    for (const json& s : readList(root, "services", "services", limits)) {
        std::string where = "services[" + std::to_string(n++) + "]";
        checkKeys(s, where, {"serviceID", "implID", "iid"});
        // Only "iid" is optional here; a 0 makes the loader pick the default interface for the
        // service.
        res.services.push_back({readID(s, "serviceID", where), readID(s, "implID", where),
                                readID(s, "iid", where, false)});
    }
    n = 0;
    for (const json& m : readList(root, "menus", "menus", limits)) {
        std::string where = "menus[" + std::to_string(n++) + "]";
        checkKeys(m, where, {"actionID", "titleKey", "checkable", "component"});
        HostResources::Menu menu;
        menu.actionID = readID(m, "actionID", where);
        menu.component = readID(m, "component", where);
        auto title = m.find("titleKey");
        if (title == m.end() || !title->is_string()) {
            jsonFail(where + " lacks a \"titleKey\" text");
        }
        menu.titleKey = title->get<std::string>();
        auto checkable = m.find("checkable");
        // When the key is absent, menu.checkable keeps the value it was constructed with.
        if (checkable != m.end()) {
            if (!checkable->is_boolean()) {
                jsonFail(where + ": \"checkable\" is not true or false");
            }
            menu.checkable = checkable->get<bool>();
        }
        res.menus.push_back(std::move(menu));
    }
    return res;
}

} // namespace

std::optional<HostResources> HostResources::parse(std::string_view text, const Limits& limits,
                                                  std::string& error) {
    // Checked before parsing, so an oversized text costs no parsing work.
    if (text.size() > limits.maxBytes) {
        error = "the file is larger than " + std::to_string(limits.maxBytes) + " bytes";
        return std::nullopt;
    }
    std::optional<HostResources> res;
    // res is assigned only once readRoot has returned, so a failure halfway cannot leave a partly
    // filled result.
    if (!detail::readJsonText(text, limits.maxDepth, error,
                              [&](const json& root) { res = readRoot(root, limits); })) {
        return std::nullopt;
    }
    return res;
}

} // namespace host
