/*
 * Transforms rectangles and chains matrices, with points taken as row vectors.
 */
#include "host/Geometry.h"

#include <algorithm>

namespace host {

PMRect PMMatrix::Transform(const PMRect& r) const {
    const PMPoint corners[] = {
        Transform(PMPoint{r.left, r.top}), Transform(PMPoint{r.right, r.top}),
        Transform(PMPoint{r.left, r.bottom}), Transform(PMPoint{r.right, r.bottom})};
    // Starts from a real corner; starting from zeros would stretch every box to the origin. All
    // four corners count because rotation can make any of them the extreme.
    PMRect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const auto& p : corners) {
        out.left = std::min(out.left, p.x);
        out.top = std::min(out.top, p.y);
        out.right = std::max(out.right, p.x);
        out.bottom = std::max(out.bottom, p.y);
    }
    return out;
}

// Order matters: scaling by 2 and then moving by 10 gives tx 10, the reverse 20.
PMMatrix PMMatrix::Concat(const PMMatrix& then) const {
    // this first, then `then`.
    return {a * then.a + b * then.c,
            a * then.b + b * then.d,
            c * then.a + d * then.c,
            c * then.b + d * then.d,
            tx * then.a + ty * then.c + then.tx,
            tx * then.b + ty * then.d + then.ty};
}

} // namespace host
