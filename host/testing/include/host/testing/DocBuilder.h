#pragma once

#include "host/Geometry.h"
#include "host/IStyle.h"
#include "host/UIDList.h"

#include <string>

namespace host::testing {

// Builds small fixture documents step by step. Items go onto the current spread and layer.
class DocBuilder {
public:
    // Creates a new document, with a front window when asked.
    explicit DocBuilder(bool withWindow = true);

    // The document gets `count` spreads of one page each, `width` x `height`.
    DocBuilder& pages(int32_t count, PMReal width = 612, PMReal height = 792);
    // Adds a layer (or picks an existing one) and makes it current.
    DocBuilder& layer(const std::string& name);
    // 0-based spread for the next items.
    DocBuilder& onSpread(int32_t index);
    // Rectangles are in the current spread's coordinates (page 1 of spread 1 at 0,0).
    DocBuilder& textFrame(const PMRect& rect, const std::u16string& text = u"");
    DocBuilder& graphicFrame(const PMRect& rect);
    DocBuilder& emptyFrame(const PMRect& rect);
    // A line from the rectangle's top-left to its bottom-right corner, with the default stroke.
    DocBuilder& lineFrame(const PMRect& rect);
    // Imports the file into the last graphic frame at its native size; the frame stays the last
    // item. Throws std::runtime_error when the file cannot be placed.
    DocBuilder& image(const std::string& path);
    // Groups the last `count` items (same parent); the group replaces them in items().
    DocBuilder& group(int32_t count);
    // An object style of this name in the workspace, made or found; it becomes the last style.
    DocBuilder& objectStyle(const std::string& name);
    // A label on the last item.
    DocBuilder& label(const std::string& key, const std::u16string& text);

    // Columns, inset and vertical justification of the last text frame.
    DocBuilder& columns(int32_t count, PMReal gutter = 12);
    DocBuilder& inset(const PMRect& inset);
    DocBuilder& verticalJustification(Text::VerticalJustification vj);
    // Threads the last text frame after the text frame made before it; its text is appended.
    DocBuilder& thread();
    // A frameless story with this text; it becomes the current story.
    DocBuilder& story(const std::u16string& text);
    // A graphic frame of this size anchored at a text index of the current story; it becomes
    // the last item.
    DocBuilder& inlineFrame(int32_t index, PMReal width, PMReal height);
    // Paragraph and character styles, made or found by name, with these attributes set.
    DocBuilder& paraStyle(const std::string& name, const StyleAttributes& attrs);
    DocBuilder& charStyle(const std::string& name, const StyleAttributes& attrs);
    // Applies a style made above to a range of the current story (length -1: to the end).
    DocBuilder& applyParaStyle(const std::string& name, int32_t start = 0, int32_t length = -1);
    DocBuilder& applyCharStyle(const std::string& name, int32_t start, int32_t length);

    UIDRef doc() const { return doc_; }
    IDataBase* db() const { return doc_.GetDataBase(); }
    // The last item made, and all of them in order.
    UIDRef last() const;
    const UIDList& items() const { return items_; }
    UIDRef spread(int32_t index) const;
    UIDRef spreadLayer(int32_t spreadIndex, const std::string& layerName) const;
    // The story of the last text frame or of story().
    UIDRef currentStory() const { return UIDRef(db(), story_); }

private:
    UIDRef newFrame(const PMRect& rect, ContentType content);
    UID style(StyleKind kind, const std::string& name, const StyleAttributes& attrs);
    UID lastTextHolder() const;

    UIDRef doc_;
    UIDList items_;
    UID layer_ = kInvalidUID;
    int32_t spread_ = 0;
    UID story_ = kInvalidUID;
};

} // namespace host::testing
