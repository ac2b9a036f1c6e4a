#pragma once

// The page the export benchmark and its floor program both draw: a letter's text in one frame
// and the logo in another, in points from the page's top left.
namespace qvbench {

constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kTextFrame[4] = {72, 144, 540, 720}; // left, top, right, bottom
constexpr double kLogoFrame[4] = {396, 48, 540, 120};
constexpr double kFontSize = 11;
// The PDF route's benchmark adds a photo and an EAN-13 barcode per record.
constexpr double kPhotoFrame[4] = {420, 160, 540, 310};
constexpr double kBarcodeFrame[4] = {72, 730, 252, 780};

constexpr const char16_t* kLetterText =
    u"Frau Erika Mustermann\rHauptstraße 12\r12345 Musterstadt\r\r"
    u"Sehr geehrte Frau Mustermann,\r\r"
    u"vielen Dank für Ihre Bestellung vom 3. März. Wir freuen uns, Ihnen mitteilen zu können, "
    u"dass alle Artikel vorrätig sind und in den nächsten Tagen an Sie versandt werden. "
    u"Die Rechnung liegt der Sendung bei; bitte begleichen Sie den Betrag innerhalb von "
    u"vierzehn Tagen ohne Abzug.\r\r"
    u"Sollten Sie Fragen zu Ihrer Bestellung haben, erreichen Sie unseren Kundendienst "
    u"montags bis freitags von 8 bis 18 Uhr. Gerne beraten wir Sie auch zu unseren neuen "
    u"Produkten, die wir im beiliegenden Katalog vorstellen.\r\r"
    u"Mit freundlichen Grüßen\r\rIhr Versandteam";

} // namespace qvbench
