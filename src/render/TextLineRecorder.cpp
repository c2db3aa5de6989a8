// TextLineRecorder: a PangoRenderer subclass whose glyphs draw nothing and whose rectangles are
// kept.
#include "render/TextLineRecorder.h"

#include <pango/pango.h>

namespace {

struct LineRecorderRenderer {
    // Must stay the first member: GObject and the casts below treat a pointer to the renderer as a
    // pointer to this struct.
    PangoRenderer parent;
    std::vector<Orv::RecordedLine>* out; ///< not owned; set for one record call
};

struct LineRecorderRendererClass {
    PangoRendererClass parentClass;
};

// Defines line_recorder_renderer_get_type and expects the init and class_init functions below
// under exactly these names.
G_DEFINE_TYPE(LineRecorderRenderer, line_recorder_renderer, PANGO_TYPE_RENDERER)

void drawNoGlyphs(PangoRenderer*, PangoFont*, PangoGlyphString*, int, int) {}

/// Wavy error underlines cannot be marked up; nothing is drawn for them.
void drawNoErrorUnderline(PangoRenderer*, int, int, int, int) {}

void keepRectangle(PangoRenderer* renderer, PangoRenderPart part, int x, int y, int width,
                   int height) {
    // Backgrounds come through the same callback and are dropped here.
    if (part != PANGO_RENDER_PART_UNDERLINE && part != PANGO_RENDER_PART_STRIKETHROUGH)
        return;
    auto* self = reinterpret_cast<LineRecorderRenderer*>(renderer);
    Orv::RecordedLine line{x, y, width, height, false, 0, 255};
    if (const PangoColor* c = pango_renderer_get_color(renderer, part)) {
        line.spanColour = true;
        // Pango's channels have 16 bits, of which the high byte is kept: red 0xFFFF, green 0x8000,
        // blue 0 gives 0x0080FF.
        line.colour = (c->red >> 8) | (c->green >> 8) << 8 | (c->blue >> 8) << 16;
    }
    // Pango reports 0 for an alpha that is not set, so the line then stays opaque at 255.
    if (const guint16 alpha = pango_renderer_get_alpha(renderer, part))
        line.alpha = static_cast<uint8_t>(alpha >> 8);
    self->out->push_back(line);
}

void line_recorder_renderer_init(LineRecorderRenderer* self) {
    self->out = nullptr;
}

void line_recorder_renderer_class_init(LineRecorderRendererClass* type) {
    PangoRendererClass* renderer = PANGO_RENDERER_CLASS(type);
    renderer->draw_glyphs = drawNoGlyphs;
    renderer->draw_rectangle = keepRectangle;
    renderer->draw_error_underline = drawNoErrorUnderline;
}

} // namespace

namespace Orv {

TextLineRecorder::TextLineRecorder()
    : mRenderer(PANGO_RENDERER(g_object_new(line_recorder_renderer_get_type(), nullptr))) {}

TextLineRecorder::~TextLineRecorder() {
    g_object_unref(mRenderer);
}

void TextLineRecorder::record(PangoLayout* layout, std::vector<RecordedLine>& out) {
    auto* self = reinterpret_cast<LineRecorderRenderer*>(mRenderer);
    // The callback has no argument for the caller's vector, so it travels in the renderer, and
    // only for this call.
    self->out = &out;
    // Drawn at 0, 0, so that the rectangles come out relative to the layout's origin.
    pango_renderer_draw_layout(mRenderer, layout, 0, 0);
    self->out = nullptr;
}

} // namespace Orv
