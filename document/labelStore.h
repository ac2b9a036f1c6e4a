#pragma once

#include "foundation/textUtils.h"
#include "host/UIDRef.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <string>

namespace host {
class Object;
}

// The host's per-object label store: texts by key on a document or a page item. A reference
// without a database, or one that names no object, reads as the default and ignores writes.
// Writes go straight to the object, outside any command: no undo step, nothing announced.
namespace qv {

// The stored text; the default when nothing (or the empty text) is stored.
Text stringForKey(const host::UIDRef& object, const char* key, Text def);
Text stringForKey(const host::UIDRef& object, const std::string& key, Text def);
Text stringForKey(const host::Object* object, const char* key, Text def);
// A nil value stores nothing.
void setStringForKey(const host::UIDRef& object, const char* key, const Text& value);
void setStringForKey(const host::UIDRef& object, const std::string& key, const Text& value);
void setStringForKey(host::Object* object, const char* key, const Text& value);
void setStringForKey(host::IDataBase* db, host::UID uid, const char* key, const Text& value);

// Numbers as text: integers in decimal, reals in their shortest form. A stored text that does
// not start with a number reads as 0; the default is for nothing stored.
std::int32_t intForKey(const host::UIDRef& object, const char* key, std::int32_t def);
void setIntForKey(const host::UIDRef& object, const char* key, std::int32_t value);
double floatForKey(const host::UIDRef& object, const char* key, double def);
void setFloatForKey(const host::UIDRef& object, const char* key, double value);

// A JSON object kept under the data node's label key instead of the XML node; never mix the
// two on one object. Anything but a JSON object reads as an empty mutable dictionary; a value
// that is no dictionary or gives no JSON text (a date, a non-finite number) stores nothing.
plat::Value dictForDoc(const host::UIDRef& doc);
void setDictForDoc(const host::UIDRef& doc, const plat::Value& dict);

} // namespace qv
