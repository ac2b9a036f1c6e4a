/*
 * Walks the pages of a PDF and writes each image XObject it can convert to its own file in a
 * folder. For each page, resourcesOf finds the resource dictionary, imageWithPDFStream makes a
 * bitmap, and pnmOf turns that into a file extension and the bytes to write. An image used by
 * several pages is written once for each of them.
 */
#include "Verb.h"

#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"
#include "pdf/pdfImaging.h"
#include "platform/core/fileSystem.h"

#include <filesystem>
#include <iostream>

namespace {

// The page's resources, its own or the nearest ancestor's.
std::shared_ptr<qv::MyPDFDictionary> resourcesOf(std::shared_ptr<qv::MyPDFDictionary> node) {
    // Pages inherit resources through their parent links. The limit of 64 steps ends the walk even
    // when those links form a cycle; an entry that is not a dictionary is passed over and the
    // search goes on upwards.
    for (int depth = 0; node && depth < 64; ++depth, node = node->parent()) {
        if (auto resources = std::dynamic_pointer_cast<qv::MyPDFDictionary>(node->resources())) {
            return resources;
        }
    }
    return nullptr;
}

// The bitmap as PGM (gray), PPM (RGB) or PAM (CMYK), one sample per byte (two at 16 bits, as
// PNM wants them: big-endian), packed samples spread out with their own maximum.
std::pair<std::string, std::string> pnmOf(const plat::Bitmap& bitmap) {
    const long bits = bitmap.bitsPerComponent();
    const long samples = bitmap.samplesPerPixel();
    // The largest value a sample can hold: 1 for 1 bit, 15 for 4 bits, 255 for 8 bits.
    const unsigned maxval = bits == 16 ? 65535u : (1u << bits) - 1;
    const std::string size = std::to_string(bitmap.pixelsWide()) + " " +
                             std::to_string(bitmap.pixelsHigh()) + "\n" + std::to_string(maxval) +
                             "\n";
    std::pair<std::string, std::string> out;
    switch (bitmap.colorSpace()) {
    case plat::Bitmap::ColorSpace::kGray:
        out = {"pgm", "P5\n" + size};
        break;
    case plat::Bitmap::ColorSpace::kRGB:
        out = {"ppm", "P6\n" + size};
        break;
    case plat::Bitmap::ColorSpace::kCMYK:
        out = {"pam", "P7\nWIDTH " + std::to_string(bitmap.pixelsWide()) + "\nHEIGHT " +
                          std::to_string(bitmap.pixelsHigh()) + "\nDEPTH 4\nMAXVAL " +
                          std::to_string(maxval) + "\nTUPLTYPE CMYK\nENDHDR\n"};
        break;
    }
    for (long y = 0; y < bitmap.pixelsHigh(); ++y) {
        // Rows are found by their stride, so padding at the end of a row never reaches the output.
        const std::uint8_t* row = bitmap.data().data() + y * bitmap.bytesPerRow();
        for (long i = 0; i < bitmap.pixelsWide() * samples; ++i) {
            if (bits >= 8) {
                out.second.append(reinterpret_cast<const char*>(row + i * (bits / 8)),
                                  static_cast<std::size_t>(bits / 8));
            } else {
                // Samples are packed from the high bit down. With 2 bits and i = 5, bit is 10, so
                // the sample is in byte 1 and is shifted right by 8 - 2 - 2 = 4, then masked with
                // 3. This relies on a sample not crossing a byte boundary, as holds for 1, 2 and 4
                // bits.
                const long bit = i * bits;
                out.second += static_cast<char>((row[bit / 8] >> (8 - bits - bit % 8)) & maxval);
            }
        }
    }
    return out;
}

int pdfImages(std::span<const std::string> args) {
    if (args.size() != 2) {
        throw VerbError{"expected two arguments: IN OUTDIR"};
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(args[0], error)) {
        throw VerbError{"cannot read " + args[0] + ": no such file"};
    }
    if (!std::filesystem::is_directory(args[1], error)) {
        throw VerbError{"no folder " + args[1]};
    }
    const auto doc = qv::MyPDFDoc::pdfDocWithPath(args[0]);
    if (!doc->catalog()) {
        throw VerbError{"cannot read " + args[0] + " as a PDF file: " + doc->openError()};
    }
    for (std::size_t p = 0; p < doc->pages().size(); ++p) {
        const auto resources = resourcesOf(doc->pages()[p]);
        const auto xobjects = resources ? std::dynamic_pointer_cast<qv::MyPDFDictionary>(
                                              resources->objectForKeyedSubscript("XObject"))
                                        : nullptr;
        if (!xobjects) {
            continue;
        }
        // Counts only converted images and restarts on each page: if the second of three is
        // refused, the files are page1-1 and page1-2. The printed label is what ties a file to its
        // resource name.
        int k = 0;
        for (const auto& [name, object] : xobjects->dictionary()) {
            const auto stream = std::dynamic_pointer_cast<qv::MyPDFStream>(object);
            if (!stream || !stream->isImage()) {
                continue;
            }
            const std::string label = "page " + std::to_string(p + 1) + " /" + name;
            const auto image = qv::imageWithPDFStream(*stream);
            // A refused image is listed and skipped; it does not change the exit code.
            if (!image || !image->bitmap()) {
                std::cout << label << ": refused\n";
                continue;
            }
            const auto [extension, bytes] = pnmOf(*image->bitmap());
            // File names are ours: the resource name from the file is only printed.
            const auto file =
                std::filesystem::path(args[1]) /
                ("page" + std::to_string(p + 1) + "-" + std::to_string(++k) + "." + extension);
            if (!plat::writeFileAtomically(file.string(), bytes)) {
                // A failed write ends the run, but files written before it stay in the folder.
                throw VerbError{"cannot write " + file.string()};
            }
            std::cout << label << ": " << file.string() << '\n';
        }
    }
    return 0;
}

const VerbRegistrar kPdfImages{
    {"pdf-images",
     "pdf-images IN OUTDIR    write the pages' images as PGM, PPM or PAM; refused ones listed",
     pdfImages}};

} // namespace
