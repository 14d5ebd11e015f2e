// GpiSetColor, GpiQueryColor, GpiMove, GpiBox, GpiPolyLine, GpiLine.
#include "colour_table.h"
#include "pmgpi.h"
#include "presentation_space.h"
#include "ps_state.h"
#include "raster.h"

using pm::gpi::PresentationSpace;

// The index and its shade change together, so GpiQueryColor reports the colour that `rgb` holds. A
// refused index leaves both as they were.
BOOL GpiSetColor(HPS hps, LONG color) {
    PresentationSpace* ps = pm::gpi::find_ps(hps);
    if (ps == nullptr || !pm::gpi::is_colour_index(color))
        return FALSE;
    ps->colour = color;
    ps->rgb = pm::gpi::rgb_of(color);
    return TRUE;
}

// An unknown handle gives CLR_NEUTRAL, which is also the colour of a new space, so the answer does
// not reveal a bad handle.
LONG GpiQueryColor(HPS hps) {
    const PresentationSpace* ps = pm::gpi::find_ps(hps);
    return ps == nullptr ? CLR_NEUTRAL : ps->colour;
}

BOOL GpiMove(HPS hps, PPOINTL point) {
    PresentationSpace* ps = pm::gpi::find_ps(hps);
    if (ps == nullptr || point == nullptr)
        return FALSE;
    ps->position = *point;
    return TRUE;
}

// The box spans from the current position to `corner`, and the position does not move. The fill
// comes before the outline.
LONG GpiBox(HPS hps, LONG control, PPOINTL corner, LONG /*hround*/, LONG /*vround*/) {
    PresentationSpace* ps = pm::gpi::find_ps(hps);
    if (ps == nullptr || corner == nullptr)
        return GPI_ERROR;
    if (control != DRO_FILL && control != DRO_OUTLINE && control != DRO_OUTLINEFILL)
        return GPI_ERROR;
    const POINTL a = ps->position;
    const POINTL c = *corner;
    if (control == DRO_FILL || control == DRO_OUTLINEFILL)
        pm::gpi::fill_rect(*ps, a, c);
    if (control == DRO_OUTLINE || control == DRO_OUTLINEFILL) {
        // The other two corners: from a = (1, 2) and c = (5, 8) come b = (5, 2) and d = (1, 8),
        // and a-b-c-d-a closes the outline.
        const POINTL b{c.x, a.y};
        const POINTL d{a.x, c.y};
        pm::gpi::draw_line(*ps, a, b);
        pm::gpi::draw_line(*ps, b, c);
        pm::gpi::draw_line(*ps, c, d);
        pm::gpi::draw_line(*ps, d, a);
    }
    return GPI_OK;
}

// Each line starts where the last ended, and the position stays at the final point. A count of 0
// succeeds, even with null points.
LONG GpiPolyLine(HPS hps, LONG count, PPOINTL points) {
    PresentationSpace* ps = pm::gpi::find_ps(hps);
    if (ps == nullptr || count < 0 || (count > 0 && points == nullptr))
        return GPI_ERROR;
    for (LONG i = 0; i < count; ++i) {
        pm::gpi::draw_line(*ps, ps->position, points[i]);
        ps->position = points[i];
    }
    return GPI_OK;
}

LONG GpiLine(HPS hps, PPOINTL point) {
    return GpiPolyLine(hps, 1, point);
}
