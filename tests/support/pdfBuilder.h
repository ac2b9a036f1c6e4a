#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qvtest {

// Builds small PDF files for tests: object i of `objects` becomes object i + 1, with a correct
// classic cross-reference table. `trailer` holds the trailer's entries besides /Size.
inline std::string buildPdf(const std::vector<std::string>& objects, const std::string& trailer,
                            const std::string& header = "%PDF-1.7") {
    std::string out = header + "\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<</Size " + std::to_string(objects.size() + 1) + " " + trailer + ">>\n";
    out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// The body of a stream object with its /Length.
inline std::string pdfStream(const std::string& dictEntries, const std::string& data) {
    return "<<" + dictEntries + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data +
           "\nendstream";
}

// A one-page document with the given content stream, text in Helvetica.
inline std::string onePagePdf(const std::string& content) {
    return buildPdf({"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                     "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                     "/Resources <</Font <</F1 5 0 R>>>>>>",
                     pdfStream("", content),
                     "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>"},
                    "/Root 1 0 R");
}

} // namespace qvtest
