#pragma once

#include "host/IWorkspace.h"
#include "host/PMString.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

// Attributes a style sets; unset ones come from the style it is based on.
struct StyleAttributes {
    std::optional<std::string> fontFamily;
    std::optional<std::string> fontStyle;
    std::optional<double> fontSize;
    std::optional<double> leading;
    std::optional<UID> color;
    std::optional<int32_t> alignment;
    std::optional<double> leftIndent;
    std::optional<double> rightIndent;
    std::optional<double> firstLineIndent;
    std::optional<double> spaceBefore;
    std::optional<double> spaceAfter;
    // Object styles only: what applying the style gives a frame.
    std::optional<UID> frameFill;
    std::optional<UID> frameStroke;
    std::optional<double> frameStrokeWeight;
    bool operator==(const StyleAttributes&) const = default;
};

// A character, paragraph, table, cell or object style, or a group of object styles.
class IStyle : public Object {
public:
    explicit IStyle(StyleKind kind);
    std::unique_ptr<Object> clone() const override { return std::make_unique<IStyle>(*this); }

    StyleKind kind() const { return kind_; }
    static ClassID classFor(StyleKind kind);

    const PMString& GetName() const { return name_; }
    void SetName(PMString name) { name_ = std::move(name); }
    UID GetBasedOn() const { return basedOn_; }
    void SetBasedOn(UID style) { basedOn_ = style; }
    StyleAttributes& attributes() { return attributes_; }
    const StyleAttributes& attributes() const { return attributes_; }

    // Object style groups hold further entries instead of attributes.
    bool isGroup() const { return isGroup_; }
    void setGroup(bool group) { isGroup_ = group; }
    std::vector<UID>& members() { return members_; }
    const std::vector<UID>& members() const { return members_; }

private:
    StyleKind kind_;
    PMString name_;
    UID basedOn_ = kInvalidUID;
    StyleAttributes attributes_;
    bool isGroup_ = false;
    std::vector<UID> members_;
};

} // namespace host
