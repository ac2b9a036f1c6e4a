#pragma once

#include "platform/core/geometry.h"

struct _cairo; // cairo_t

namespace plat {

class Image;

// A cairo context made the current graphics context for the object's lifetime; the previous
// one is current again afterwards. The context is referenced, not owned. Main thread only.
class GraphicsContext {
public:
    explicit GraphicsContext(_cairo* cairo);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // Null when none is current.
    static GraphicsContext* current();
    _cairo* cairo() const { return cairo_; }

    // Draws the image's bitmap scaled into the rectangle; an image without a bitmap, or an
    // empty rectangle, draws nothing.
    void drawImage(const Image& image, const Rect& rect);

private:
    _cairo* cairo_;
    GraphicsContext* previous_;
};

} // namespace plat
