/*
 * Looks a colour up by its position in the default table, which needs the table to run in index
 * order without gaps; the asserts stop the build if its ends or its size disagree.
 */
#include "colour_table.h"

#include "presentation_space.h"

namespace pm::gpi {

static_assert(default_colour_table.front().index == first_colour_index);
static_assert(default_colour_table.back().index == last_colour_index);
static_assert(default_colour_table.size() == last_colour_index - first_colour_index + 1);

bool is_colour_index(LONG color_index) {
    return color_index >= first_colour_index && color_index <= last_colour_index;
}

std::uint32_t rgb_of(LONG color_index) {
    if (!is_colour_index(color_index))
        return 0x000000;
    // Subtracting the first index, -2, turns an index into a position: CLR_BLUE is 1 and sits at 1
    // - (-2) = 3.
    return default_colour_table[static_cast<std::size_t>(color_index - first_colour_index)].rgb;
}

} // namespace pm::gpi
