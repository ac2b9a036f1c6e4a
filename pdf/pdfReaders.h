#pragma once

#include "pdf/PDFReadLimits.h"

#include "platform/pdf/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Readers over the platform's PDF object handles: plain values, and model objects made from
// them (scalars complete, containers empty; the document loader fills those).
namespace qv {

class MyPDFObj;
class MyPDFBoolean;
class MyPDFNumber;
class MyPDFName;
class MyPDFString;
class MyPDFStream;

// The model object of a handle's kind: null gives a number without number, a real a single
// precision value rounded through six decimals, a name its bytes after "/", a string its bytes,
// a container an empty one (a stream without entries or data).
std::shared_ptr<MyPDFObj> objWithObjRef(const plat::pdf::Object& ref);
std::shared_ptr<MyPDFBoolean> boolWithObjRef(const plat::pdf::Object& ref);
std::shared_ptr<MyPDFNumber> integerWithObjRef(const plat::pdf::Object& ref);
std::shared_ptr<MyPDFNumber> floatWithObjRef(const plat::pdf::Object& ref);
std::shared_ptr<MyPDFName> nameWithObjRef(const plat::pdf::Object& ref);
std::shared_ptr<MyPDFString> stringWithObjRef(const plat::pdf::Object& ref);
std::shared_ptr<MyPDFStream> streamWithObjRef(const plat::pdf::Object& ref);

// Plain values; false, 0 or 0.0 for another kind. The real as single precision.
bool pdfObjectGetBoolean(const plat::pdf::Object& ref);
std::int64_t pdfObjectGetInteger(const plat::pdf::Object& ref);
float pdfObjectGetFloat(const plat::pdf::Object& ref);
// A string's display text (as MyPDFString's), or the empty text.
std::string pdfObjectGetString(const plat::pdf::Object& ref);
// The handle when it is of that kind.
std::optional<plat::pdf::Object> pdfObjectGetStream(const plat::pdf::Object& ref);
std::optional<plat::pdf::Object> pdfObjectGetArray(const plat::pdf::Object& ref);
std::optional<plat::pdf::Object> pdfObjectGetDict(const plat::pdf::Object& ref);
std::optional<plat::pdf::Object> pdfArrayGetObject(const plat::pdf::Object& array,
                                                   std::size_t index);

// Key text to element handle, without "StructTreeRoot". Keys that are not UTF-8 are read as
// Mac OS Roman.
std::map<std::string, plat::pdf::Object> dictWithPDFDict(const plat::pdf::Object& dict);
std::vector<plat::pdf::Object> arrayWithPDFArray(const plat::pdf::Object& array);

// A stream's data with its filters undone, and the format: 0 decoded; 1 JPEG and 2 JPEG 2000
// (the chain stopped before the image filter); 3 still filtered (a filter we cannot undo, or
// data that contradicts its filter: the raw bytes). Nothing when the data cannot be read or
// decodes past the limits.
std::optional<std::string> dataForStream(const plat::pdf::Object& stream, std::int32_t& format,
                                         const plat::DecodeLimits& limits = {});

// The first 8 bytes of the file (fewer for a shorter file, none when it cannot be read),
// followed by the binary comment line 0A 25 E2 E3 CF D3 0A. A file that does not begin with
// "%PDF-" (bytes before the header, which readers skip) gets "%PDF-" and readerVersion
// instead, so that no junk becomes the written file's first line.
std::string pdfHeaderWithPath(const std::string& path, std::string_view readerVersion = "1.3");

} // namespace qv
