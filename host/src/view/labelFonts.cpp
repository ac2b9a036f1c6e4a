/*
 * Builds the Pango layouts used for both measuring and drawing labels. Each thread makes its own
 * font map and context at its first label and frees them when it ends, while the caller owns the
 * layout it gets.
 */
#include "view/labelFonts.h"

namespace host::detail {

namespace {

// The context is created from the font map, so the map has to be declared first.
struct ThreadFonts {
    PangoFontMap* fontMap = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(fontMap);
    ThreadFonts() {
        pango_cairo_context_set_resolution(context, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        // Without metric hinting, advances are not rounded to whole pixels, so widths scale evenly
        // with the size.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
    }
    ~ThreadFonts() {
        g_object_unref(context);
        g_object_unref(fontMap);
    }
    ThreadFonts(const ThreadFonts&) = delete;
    ThreadFonts& operator=(const ThreadFonts&) = delete;
};

} // namespace

LayoutPtr labelLayout(const std::string& family, PMReal size, const std::string& utf8) {
    thread_local ThreadFonts fonts;
    LayoutPtr layout(pango_layout_new(fonts.context));
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family.c_str());
    // An absolute size does not depend on the resolution: 12 becomes 12 * 1024 = 12288 Pango
    // units.
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), desc);
    // The layout has taken its own copy of the description.
    pango_font_description_free(desc);
    pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

} // namespace host::detail
