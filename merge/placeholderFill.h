#pragma once

#include "host/UIDRef.h"
#include "platform/core/Value.h"

#include <optional>
#include <string>

namespace host {
class ITextModel;
}

// Filling the placeholders of one story from a record set. The records are dictionaries from
// column name to text; `row` is the 0-based index of the first record the story takes.
namespace qv {

class MyTextModel;

// True when the filled text fits its frames, or when row lies outside the records (then
// nothing changes). A story without a text model, frames or composer answers false.
bool processTextModel(const host::UIDRef& story, const plat::Value& rows, long row,
                      bool rmvEmptyLines);
bool processTextModel(host::ITextModel* textModel, const plat::Value& rows, long row,
                      bool rmvEmptyLines);
bool processMyTextModel(MyTextModel& model, const plat::Value& rows, long row);

// The story's characters, its final return included; nullopt without a text model.
std::optional<std::u16string> stringForStory(host::ITextModel* textModel);
std::optional<std::u16string> stringForStory(const host::UIDRef& story);

} // namespace qv
