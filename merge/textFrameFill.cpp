/*
 * Repeats the selected story's text once per record and then puts images into its numbered inline
 * frames. The text first moves to a template story; for each record it is copied to a work story,
 * filled there and appended to the selected story. When all copies are in, the inline frames are
 * collected over the whole story and dealt out to the records in equal shares. The two helper
 * stories are deleted at the end, inside the same command sequence.
 */
#include "merge/textFrameFill.h"

#include "datasource/MyTabData.h"
#include "document/MyCommandSequence.h"
#include "document/dataNode.h"
#include "document/documents.h"
#include "document/enumerations.h"
#include "document/productOps.h"
#include "document/selection.h"
#include "foundation/pathUtils.h"
#include "host/UIDList.h"
#include "host/textUtils.h"
#include "merge/MyTextModel.h"
#include "merge/placeholderFill.h"

#include <string>

namespace qv {

bool collectNumberedInlineBoxes(const host::UIDRef& box, const host::UIDRef& /*story*/,
                                std::int32_t /*textIndex*/, void* context) {
    if (context != nullptr && frameNumberForFrame(box) >= 1) {
        static_cast<host::UIDList*>(context)->Append(box.GetUID());
    }
    return true;
}

void processCurrentTextFrame(const host::UIDRef& doc, const MyTabData* table) {
    // Without records there is nothing to copy, and the inline frames' share per copy would
    // divide by zero: the story stays as it is.
    if (table == nullptr || table->numberOfRows() < 1) {
        return;
    }
    const std::int64_t n = table->numberOfRows();
    const TextSelection selection = selectedText();
    if (selection.story.GetDataBase() == nullptr) {
        return;
    }
    MyCommandSequence sequence("fillTextFrame");

    const host::UIDRef tmpl = qv::createStory(doc);
    host::moveStoryText(selection.story, tmpl);
    const host::UIDRef work = qv::createStory(doc);
    const plat::Value rows = table->rows();
    for (std::int64_t r = 0; r < n; ++r) {
        // The filling happens in the work story, so the template keeps its placeholders for the
        // next record.
        qv::copyStory(tmpl, work);
        MyTextModel model(work);
        processMyTextModel(model, rows, static_cast<long>(r));
        model.addCR();
        host::appendStoryCopy(work, selection.story);
    }

    host::UIDList list(selection.story.GetDataBase());
    EnumAnchoredBoxes(selection.story, collectNumberedInlineBoxes, &list);
    const std::int64_t m = table->numberOfRows();
    // The copies share one template, so frames are matched to records by position: 6 frames and 3
    // records give per = 2, and record 1 gets frames 2 and 3, counted from 0. The division rounds
    // down.
    const std::int64_t per = static_cast<std::int64_t>(list.size()) / m;
    std::int64_t k = 0;
    for (std::int64_t row = 0; row < m; ++row) {
        for (std::int64_t j = 0; j < per; ++j) {
            const host::UIDRef box(list.GetDataBase(), list[static_cast<std::size_t>(k + j)]);
            if (frameNumberForFrame(box) <= 0) {
                continue;
            }
            const plat::Value value = table->mappingForRow(row).get(colNameForFrame(box));
            const std::string* path = value.asString();
            if (path != nullptr && pathExists(*path)) {
                // The place step turns its reference into the placed item; the node to clear
                // stays the frame's.
                host::UIDRef placed = box;
                placeImageInFrame(placed, *path, -1);
            }
            // This also runs when the column holds no text or the file does not exist, so such a
            // frame loses its number and column too.
            setNodeForFrame(box, XmlElement());
        }
        k += per;
    }

    qv::deleteStory(work);
    qv::deleteStory(tmpl);
    redrawDoc(doc);
}

} // namespace qv
