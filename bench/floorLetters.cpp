// The floor for the host's PDF export: a plain program drawing the letter pages the export
// benchmark exports, straight with cairo and pango (each page laid out anew, as each record's
// letter is), no document model in between. The PDF route's benchmarks measure against it too.
//
//   bench_floorLetters PAGES OUTPUT.pdf [LOGO.png] [--bars]
//
// With --bars each page also gets the logo again in the photo frame and 95 EAN-13 modules as
// rectangles in the barcode frame: the pages of the PDF route's benchmark.
// Exit 0 when the file was written; 2 on bad arguments.
#include "letterPages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: bench_floorLetters PAGES OUTPUT.pdf [LOGO.png] [--bars]\n");
    return 2;
}

std::string letterUtf8() {
    const char16_t* text = qvbench::kLetterText;
    glong length = 0;
    while (text[length] != 0) {
        ++length;
    }
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text), length, nullptr,
                                  nullptr, nullptr);
    std::string out = utf8 == nullptr ? std::string() : std::string(utf8);
    g_free(utf8);
    for (char& c : out) {
        if (c == '\r') {
            c = '\n';
        }
    }
    return out;
}

// An EAN-13 symbol's modules, alternately bar and space, as a fixed pattern of 95 modules: the
// drawing work of one code.
void drawBars(cairo_t* cr) {
    const double* b = qvbench::kBarcodeFrame;
    const double module = (b[2] - b[0]) / 95.0;
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int i = 0; i < 95; ++i) {
        if ((i * 7 + i / 3) % 2 == 0) {
            cairo_rectangle(cr, b[0] + i * module, b[1], module, b[3] - b[1]);
        }
    }
    cairo_fill(cr);
}

void drawImage(cairo_t* cr, cairo_surface_t* image, const double* frame) {
    const int w = cairo_image_surface_get_width(image);
    const int h = cairo_image_surface_get_height(image);
    cairo_save(cr);
    cairo_translate(cr, frame[0], frame[1]);
    cairo_scale(cr, (frame[2] - frame[0]) / w, (frame[3] - frame[1]) / h);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace

int main(int argc, char** argv) {
    const bool bars = argc > 3 && std::strcmp(argv[argc - 1], "--bars") == 0;
    if (bars) {
        --argc;
    }
    if (argc < 3 || argc > 4) {
        return usage();
    }
    long pages = 0;
    const char* end = argv[1] + std::strlen(argv[1]);
    if (std::from_chars(argv[1], end, pages).ptr != end || pages < 1) {
        return usage();
    }
    const std::string text = letterUtf8();
    cairo_surface_t* logo = argc == 4 ? cairo_image_surface_create_from_png(argv[3]) : nullptr;
    cairo_surface_t* surface =
        cairo_pdf_surface_create(argv[2], qvbench::kPageWidth, qvbench::kPageHeight);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(font, qvbench::kFontSize * PANGO_SCALE);
    const double* t = qvbench::kTextFrame;
    const double* l = qvbench::kLogoFrame;
    for (long page = 0; page < pages; ++page) {
        if (logo != nullptr && cairo_surface_status(logo) == CAIRO_STATUS_SUCCESS) {
            drawImage(cr, logo, l);
            if (bars) {
                drawImage(cr, logo, qvbench::kPhotoFrame);
            }
        }
        if (bars) {
            drawBars(cr);
        }
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, static_cast<int>((t[2] - t[0]) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, t[0], t[1]);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        cairo_show_page(cr);
    }
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (logo != nullptr) {
        cairo_surface_destroy(logo);
    }
    if (!ok) {
        std::fprintf(stderr, "bench_floorLetters: %s could not be written\n", argv[2]);
        return 1;
    }
    return 0;
}
