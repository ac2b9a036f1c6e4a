#pragma once

#include "host/Object.h"

#include <string>
#include <vector>

namespace host {

enum class StyleKind : int32_t {
    kCharacter = 0,
    kParagraph = 1,
    kTable = 2,
    kCell = 3,
    kObject = 4
};

// A document's shared resources: style tables, swatches, stroke types, languages and the
// baseline grid. Lists hold UIDs of objects in the same database.
class IWorkspace : public Object {
public:
    IWorkspace() : Object(kClass::kWorkspace) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<IWorkspace>(*this); }

    // Top-level entries of a style table; object styles may hold groups.
    std::vector<UID>& styles(StyleKind kind) { return styles_.at(static_cast<size_t>(kind)); }
    const std::vector<UID>& styles(StyleKind kind) const {
        return styles_.at(static_cast<size_t>(kind));
    }
    // The style with exactly this name (groups searched too), or 0.
    UID FindStyleByName(StyleKind kind, std::u16string_view name) const;

    // The paragraph style new text gets.
    UID GetDefaultParaStyle() const { return defaultParaStyle_; }
    void SetDefaultParaStyle(UID style) { defaultParaStyle_ = style; }

    std::vector<UID>& swatches() { return swatches_; }
    const std::vector<UID>& swatches() const { return swatches_; }
    // The stock swatch 0 None, 1 Paper, 2 Black, 3 Registration; 0 when missing.
    UID GetStockSwatch(int32_t stock) const;
    UID FindSwatchByName(std::u16string_view name) const;

    std::vector<UID>& strokeTypes() { return strokeTypes_; }
    const std::vector<UID>& strokeTypes() const { return strokeTypes_; }
    UID FindStrokeTypeByName(std::u16string_view name) const;

    // The document's language list (an ILanguageList of the same database); 0 when missing.
    UID GetLanguageListUID() const { return languageList_; }
    void SetLanguageListUID(UID list) { languageList_ = list; }

    // The used-font list: font objects (IFont), one per distinct font the styles name.
    std::vector<UID>& usedFonts() { return usedFonts_; }
    const std::vector<UID>& usedFonts() const { return usedFonts_; }

    double GetBaselineStart() const { return baselineStart_; }
    void SetBaselineStart(double start) { baselineStart_ = start; }

private:
    std::vector<std::vector<UID>> styles_ = std::vector<std::vector<UID>>(5);
    UID defaultParaStyle_ = kInvalidUID;
    std::vector<UID> swatches_;
    std::vector<UID> strokeTypes_;
    UID languageList_ = kInvalidUID;
    std::vector<UID> usedFonts_;
    double baselineStart_ = 36;
};

} // namespace host
