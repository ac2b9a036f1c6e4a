/*
 * Builds a one-page PDF whose drawing is the output of an external program. The shorter overload
 * only looks up the bundled program and passes its path on, so a program that is not found ends as
 * a null result in the longer one. The run is checked before the document is created, so a failure
 * leaves no half-built document.
 */
#include "pdf/eanBarcodePage.h"

#include "foundation/processUtils.h"
#include "foundation/strings.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"

namespace qv {

std::shared_ptr<MyPDFDoc> pdfDocWithEANCode(const std::optional<std::string>& programPath,
                                            const std::string& symbology, const std::string& code,
                                            double width, double height) {
    if (!programPath) {
        return nullptr;
    }
    int exitStatus = 0;
    const auto output =
        dataWithShellScript(*programPath, {"-e", symbology, "-b", code, "-D"}, &exitStatus);
    // A failed run may still have written part of a drawing: no barcode rather than a wrong one.
    if (!output || output->empty() || exitStatus != 0) {
        return nullptr;
    }
    auto doc = MyPDFDoc::pdfDoc();
    const auto page = doc->addPageWithRect({0, 0, width, height});
    auto content = MyPDFStream::stream();
    content->setData(std::string(output->begin(), output->end()));
    page->setContents(content);
    // Content can select a font only by a name in its page's resources, so text set in /Courier
    // needs this entry. The line that stores it relies on addPageWithRect having given the page a
    // resources dictionary.
    auto fonts = MyPDFDictionary::create();
    fonts->setObject(MyPDFDictionary::courier(), "Courier");
    std::dynamic_pointer_cast<MyPDFDictionary>(page->resources())->setObject(fonts, "Font");
    return doc;
}

std::shared_ptr<MyPDFDoc> pdfDocWithEANCode(const std::string& symbology, const std::string& code,
                                            double width, double height) {
    return pdfDocWithEANCode(pathForResource("barcode", ""), symbology, code, width, height);
}

} // namespace qv
