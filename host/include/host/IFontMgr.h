#pragma once

#include "host/Types.h"

#include <memory>
#include <string>

namespace host {

// One font at one size, measured with the composer's fonts.
class IFontInstance {
public:
    virtual ~IFontInstance() = default;
    // The advance width of the text in points.
    virtual PMReal MeasureWidth(const std::u16string& text) const = 0;
    virtual PMReal GetSize() const = 0;
};

// The font manager (0x3E01). Families resolve through the system's fonts ("Helvetica" to its
// metric-compatible substitute).
class IFontMgr {
public:
    static constexpr PMIID kDefaultIID = 0x3E01;
    virtual ~IFontMgr() = default;
    // Null for an empty name or a size that is not a positive finite number.
    virtual std::unique_ptr<IFontInstance> QueryFontInstance(const std::string& family,
                                                             PMReal size) const = 0;
};

// Null when a fault switch withholds it.
const IFontMgr* GetFontMgr();

} // namespace host
