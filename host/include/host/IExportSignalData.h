#pragma once

#include "host/IDFile.h"
#include "host/IPMUnknown.h"
#include "host/PMString.h"

namespace host {

class IDocument;

namespace kIID {
constexpr PMIID kExportSignalData = 0x16313;
} // namespace kIID

// What a before-export or after-export signal tells its responders: the document, the file,
// the format name and the export's UI flags.
class IExportSignalData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kExportSignalData;

    // The document is borrowed; the signal is sent while it is open.
    virtual void Set(IDocument* doc, const IDFile& file, const PMString& formatName,
                     K2::UIFlags flags) = 0;
    virtual IDocument* GetDocument() const = 0;
    virtual const IDFile& GetFile() const = 0;
    virtual const PMString& GetFormatName() const = 0;
    virtual K2::UIFlags GetUIFlags() const = 0;
};

} // namespace host
