#include "merge/placeholderFill.h"

#include "merge/MyTextModel.h"

namespace qv {

bool processTextModel(const host::UIDRef& story, const plat::Value& rows, long row,
                      bool rmvEmptyLines) {
    MyTextModel model(story);
    model.setRmvEmptyLines(rmvEmptyLines);
    return processMyTextModel(model, rows, row);
}

bool processTextModel(host::ITextModel* textModel, const plat::Value& rows, long row,
                      bool rmvEmptyLines) {
    MyTextModel model(textModel);
    model.setRmvEmptyLines(rmvEmptyLines);
    return processMyTextModel(model, rows, row);
}

bool processMyTextModel(MyTextModel& model, const plat::Value& rows, long row) {
    // A negative row counts as beyond the end.
    if (row < 0 || static_cast<unsigned long>(row) >= rows.size()) {
        return true;
    }
    model.setRows(rows);
    model.setRow(row);
    // Every line is scanned before anything changes, and filled from the last to the first so
    // that no edit moves a position still to be used.
    const std::vector<MyTextModel::Line> lines = model.lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        model.doLine(*it);
    }
    while (model.lastChar() == u'\r') {
        model.deleteLastChar();
    }
    return !model.isOverset();
}

std::optional<std::u16string> stringForStory(host::ITextModel* textModel) {
    return MyTextModel(textModel).string();
}

std::optional<std::u16string> stringForStory(const host::UIDRef& story) {
    return MyTextModel(story).string();
}

} // namespace qv
