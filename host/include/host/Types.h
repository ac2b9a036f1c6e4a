#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The host SDK's basic value types: identifiers, error codes and flags.
namespace host {

using UID = uint32_t;
constexpr UID kInvalidUID = 0;

using ClassID = uint32_t;
using PMIID = uint32_t;
using ImplementationID = uint32_t;
using ActionID = uint32_t;
using ServiceID = uint32_t;
using PluginID = uint32_t;
using PMReal = double;

template <typename T>
using K2Vector = std::vector<T>;

// Host error codes stay in 16 bits; the system's own -1 ("cannot start") stays free.
using ErrorCode = int32_t;
constexpr ErrorCode kSuccess = 0;
constexpr ErrorCode kFailure = 1;
constexpr ErrorCode kFileNotFound = 2;
constexpr ErrorCode kBadFileFormat = 3;
constexpr ErrorCode kInvalidItem = 4;
constexpr ErrorCode kNotAllowed = 5;
constexpr ErrorCode kOutOfRange = 6;
constexpr ErrorCode kFileWriteErr = 7;
constexpr ErrorCode kCancelled = 8;
constexpr ErrorCode kCannotDeleteAllSpreads = 9;

namespace K2 {
enum UIFlags : int32_t { kSuppressUI = 0, kMinimalUI = 1, kFullUI = 2 };
} // namespace K2

// Class IDs of the objects and commands that the system names or compares.
namespace kClass {
constexpr ClassID kDocument = 0x1001;
constexpr ClassID kSpread = 0x1002;
constexpr ClassID kPage = 0x1003;
constexpr ClassID kDocumentLayer = 0x1004;
constexpr ClassID kSpreadLayer = 0x1006;
constexpr ClassID kStory = 0x1007;
constexpr ClassID kLink = 0x1008;
constexpr ClassID kSwatch = 0x1009;
constexpr ClassID kCharStyle = 0x100A;
constexpr ClassID kParaStyle = 0x100B;
constexpr ClassID kObjectStyle = 0x100C;
constexpr ClassID kTableStyle = 0x100D;
constexpr ClassID kCellStyle = 0x100E;
constexpr ClassID kStrokeType = 0x100F;
constexpr ClassID kFrameItem = 0x1010;
constexpr ClassID kInlineWrapper = 0x1011;
constexpr ClassID kGroup = 0x1012;
constexpr ClassID kWorkspace = 0x1013;
constexpr ClassID kFont = 0x1014;           // an entry of a document's used-font list
constexpr ClassID kPDFExportStyle = 0x1020; // a PDF export preset in the application database
constexpr ClassID kLanguage = 0x1015;
constexpr ClassID kLanguageList = 0x1016; // a document's or the application's languages
constexpr ClassID kSplineItem = 0x6201;
constexpr ClassID kMultiColumnItem = 0x263;
constexpr ClassID kImageItem = 0x1702;
constexpr ClassID kPlacedPDFItem = 0x2501;
constexpr ClassID kEPSItem = 0x6601; // reserved, never made
constexpr ClassID kCornerEffect = 0x5A15;
} // namespace kClass

namespace kCmd {
constexpr ClassID kNewLayer = 0x304;
constexpr ClassID kSetLayerState = 0x308;
constexpr ClassID kDeleteLayer = 0x30B;
constexpr ClassID kSetActiveLayer = 0x322;
constexpr ClassID kDeletePageItems = 0xF03;
constexpr ClassID kDuplicatePageItems = 0xF0C;
constexpr ClassID kDuplicateSpreads = 0x52B;
constexpr ClassID kOpenFile = 0x1BB0C;
constexpr ClassID kOpenLayoutWindow = 0x1D01C;
constexpr ClassID kPDFExport = 0x2505;
constexpr ClassID kSetPDFExportPrefs = 0x2507;
constexpr ClassID kPDFExportProvider = 0x2508;
constexpr ClassID kImport = 0x7304;
constexpr ClassID kImportWithPlaceGun = 0x7310;
constexpr ClassID kImportAndPlace = 0x7312;
constexpr ClassID kPrepareSnippet = 0x731D;
constexpr ClassID kCreateParaStyle = 0x20C;
constexpr ClassID kAddLanguage = 0x2D08;
// Layout commands whose IDs the system never names; ours.
constexpr ClassID kDeletePageItem = 0x7A02;
constexpr ClassID kSetNonPrinting = 0x7A03;
constexpr ClassID kSetGeometry = 0x7A04;
constexpr ClassID kMovePageItems = 0x7A05;
constexpr ClassID kNewRectangle = 0x7A06;
constexpr ClassID kNewPageItem = 0x7A07;
constexpr ClassID kGroup = 0x7A08;
constexpr ClassID kUngroup = 0x7A09;
constexpr ClassID kNewSpread = 0x7A0A;
constexpr ClassID kDeleteSpreads = 0x7A0B;
constexpr ClassID kSetGraphicAttr = 0x7A0C;
constexpr ClassID kApplyObjectStyle = 0x7A0D;
constexpr ClassID kCreateStory = 0x7A10;
constexpr ClassID kCopyStory = 0x7A11;
constexpr ClassID kDeleteStory = 0x7A12;
constexpr ClassID kMoveStoryText = 0x7A13;
constexpr ClassID kAppendStoryCopy = 0x7A14;
constexpr ClassID kLinkTextFrames = 0x7A15;
constexpr ClassID kSetTextColumns = 0x7A16;
constexpr ClassID kSetTextInset = 0x7A17;
constexpr ClassID kPlaceInFrame = 0x7A20;
constexpr ClassID kFitContent = 0x7A21;
} // namespace kCmd

// How a stroke sits on its path.
enum class PMStrokeAlignment : int32_t {
    kStrokeAlignCenter = 0,
    kStrokeAlignInside = 1,
    kStrokeAlignOutside = 2
};

// What a spline frame holds.
enum class ContentType : int32_t { kUnassigned = 0, kGraphic = 1, kText = 2 };

// The outline of a spline frame, drawn inside its path bounds.
enum class PathKind : int32_t { kRect = 0, kOval = 1, kLine = 2, kPolygon = 3 };

// How text flows around a frame.
namespace IStandOff {
enum mode : int32_t {
    kNone = 0,
    kBoundingBox = 1,
    kAutoContour = 2,
    kManualContour = 3,
    kBandJump = 4,
    kNextFrame = 5
};
} // namespace IStandOff

namespace Text {
enum VerticalJustification : int32_t { kVJTop = 0, kVJCenter = 1, kVJBottom = 2, kVJJustify = 3 };
} // namespace Text

// The global error code that commands and saves set: one per thread, so commands that run on
// the export thread leave the main thread's code alone.
ErrorCode GetGlobalErrorCode();
void SetGlobalErrorCode(ErrorCode code);
void ClearGlobalErrorCode();

} // namespace host
