#pragma once

// Files the host tests place and programs they check output with.

#include "support/TestEnvironment.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <jpeglib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace hosttest {

namespace fs = std::filesystem;

// A 4 x 3 PNG, left half opaque red, right half transparent, written by cairo.
inline fs::path writePNG(const fs::path& dir, const std::string& name = "image.png") {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 3);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 2, 3);
    cairo_fill(cr);
    cairo_destroy(cr);
    fs::path path = dir / name;
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    return path;
}

// A blue JPEG of the size at 144 dpi.
inline fs::path writeJPEG(const fs::path& dir, int width, int height) {
    fs::path path = dir / "image.jpg";
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    c.density_unit = 1;
    c.X_density = 144;
    c.Y_density = 144;
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (std::size_t x = 0; x < row.size(); x += 3) {
        row[x] = 0;
        row[x + 1] = 0;
        row[x + 2] = 255; // blue
    }
    while (c.next_scanline < c.image_height) {
        unsigned char* rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return path;
}

// Three pages of different sizes: 200 x 100, 300 x 400, 612 x 792 points, each with a square
// and the text "SOURCEPAGE1" .. "SOURCEPAGE3".
inline fs::path writePDF(const fs::path& dir) {
    fs::path path = dir / "three.pdf";
    cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), 200, 100);
    cairo_t* cr = cairo_create(s);
    const double sizes[3][2] = {{200, 100}, {300, 400}, {612, 792}};
    int n = 0;
    for (const auto& size : sizes) {
        cairo_pdf_surface_set_size(s, size[0], size[1]);
        cairo_rectangle(cr, 10, 10, 20, 20);
        cairo_fill(cr);
        cairo_move_to(cr, 40, 60);
        cairo_set_font_size(cr, 12);
        cairo_show_text(cr, ("SOURCEPAGE" + std::to_string(++n)).c_str());
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return path;
}

struct ToolResult {
    int exitCode = -1;
    std::string out; // standard output
};

// Runs a shell command line (arguments quoted by the caller), standard error dropped.
inline ToolResult runTool(const std::string& command) {
    ToolResult r;
    FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) {
        return r;
    }
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) {
        r.out.append(buf.data(), n);
    }
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string quoted(const fs::path& path) {
    std::string out = "'";
    for (char c : path.string()) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// The page count pdfinfo reports; -1 when it cannot read the file.
inline int pdfPageCount(const fs::path& pdf) {
    const ToolResult r = runTool("pdfinfo " + quoted(pdf));
    const auto at = r.out.find("Pages:");
    if (r.exitCode != 0 || at == std::string::npos) {
        return -1;
    }
    return std::stoi(r.out.substr(at + 6));
}

} // namespace hosttest
