// The reference the text benchmarks measure against: one plain Pango layout drawn with cairo,
// grey anti-aliased, in DejaVu Sans, on an ARGB32 surface of its own.
#pragma once
#include <pango/pangocairo.h>

/// A surface of `width` x `height` pixels with a layout at `sizePx` pixels an em; owns both.
struct PlainPango {
    cairo_surface_t* surface;
    cairo_t* cr;
    PangoLayout* layout;

    PlainPango(int width, int height, float sizePx)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          cr(cairo_create(surface)), layout(pango_cairo_create_layout(cr)) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
        cairo_font_options_destroy(options);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
        pango_font_description_set_absolute_size(font, sizePx * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        cairo_set_source_rgb(cr, 1, 1, 1);
    }
    ~PlainPango() {
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    PlainPango(const PlainPango&) = delete;
    PlainPango& operator=(const PlainPango&) = delete;

    void draw(const char* text) {
        pango_layout_set_text(layout, text, -1);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, layout);
    }
    /// The same text outlined by stroking its glyph paths 2 px wide in black, then filled.
    void drawStroked(const char* text) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        pango_layout_set_text(layout, text, -1);
        cairo_move_to(cr, 0, 0);
        pango_cairo_layout_path(cr, layout);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
};
