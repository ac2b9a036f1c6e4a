/*
 * Reads and writes small values as text labels on host objects. The overloads by reference or UID
 * lead to one pair of functions taking an object pointer, which hold the null checks and the
 * UTF-8/UTF-16 conversion; integers, reals and JSON dictionaries are turned into text on top of
 * that pair. Nothing is cached, so a call by reference looks the object up again.
 */
#include "document/labelStore.h"

#include "document/dataNode.h"
#include "foundation/dictRecords.h"
#include "host/IDataBase.h"
#include "host/Object.h"
#include "platform/core/utf.h"

#include <algorithm>
#include <limits>

namespace qv {

namespace {

host::Object* objectFor(const host::UIDRef& ref) {
    host::IDataBase* db = ref.GetDataBase();
    return db == nullptr ? nullptr : db->instantiate(ref.GetUID());
}

} // namespace

Text stringForKey(const host::Object* object, const char* key, Text def) {
    if (object == nullptr || key == nullptr) {
        return def;
    }
    const std::u16string stored = object->GetLabel(key);
    return stored.empty() ? def : Text(plat::toUtf8(stored));
}

Text stringForKey(const host::UIDRef& object, const char* key, Text def) {
    return stringForKey(objectFor(object), key, std::move(def));
}

Text stringForKey(const host::UIDRef& object, const std::string& key, Text def) {
    return stringForKey(objectFor(object), key.c_str(), std::move(def));
}

// Only a nil value is skipped. An empty text is still written over the old one, and later reads
// then give the default.
void setStringForKey(host::Object* object, const char* key, const Text& value) {
    if (object == nullptr || key == nullptr || !value) {
        return;
    }
    object->SetLabel(key, plat::toUtf16(*value));
}

void setStringForKey(const host::UIDRef& object, const char* key, const Text& value) {
    setStringForKey(objectFor(object), key, value);
}

void setStringForKey(const host::UIDRef& object, const std::string& key, const Text& value) {
    setStringForKey(objectFor(object), key.c_str(), value);
}

void setStringForKey(host::IDataBase* db, host::UID uid, const char* key, const Text& value) {
    setStringForKey(host::UIDRef(db, uid), key, value);
}

std::int32_t intForKey(const host::UIDRef& object, const char* key, std::int32_t def) {
    // Asking with nullopt keeps a missing label apart from one holding "0"; only the former gives
    // def.
    const Text stored = stringForKey(object, key, std::nullopt);
    if (!stored) {
        return def;
    }
    // Clamped because a plain cast would wrap: a stored 3000000000 reads as 2147483647, not as
    // -1294967296.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        integerWithString(*stored), std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

void setIntForKey(const host::UIDRef& object, const char* key, std::int32_t value) {
    setStringForKey(object, key, Text(stringWithInteger(value)));
}

double floatForKey(const host::UIDRef& object, const char* key, double def) {
    const Text stored = stringForKey(object, key, std::nullopt);
    return stored ? floatWithString(*stored) : def;
}

void setFloatForKey(const host::UIDRef& object, const char* key, double value) {
    setStringForKey(object, key, Text(stringWithFloat(value)));
}

// The dictionary is rebuilt from the text at each call, so changes made to it reach the label only
// through setDictForDoc.
plat::Value dictForDoc(const host::UIDRef& doc) {
    const Text stored = stringForKey(doc, kDataNodeKey, std::nullopt);
    plat::Value dict = stored ? dictWithJsonData(*stored) : plat::Value();
    return dict.isDictionary() ? dict : plat::Value::dictionary();
}

void setDictForDoc(const host::UIDRef& doc, const plat::Value& dict) {
    if (!dict.isDictionary()) {
        return; // only an object reads back
    }
    // A dictionary without a JSON form gives a nil text, which setStringForKey skips, so the
    // earlier label stays.
    setStringForKey(doc, kDataNodeKey, jsonString(dict, 0));
}

} // namespace qv
