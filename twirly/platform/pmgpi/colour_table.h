// The default colour table: every index a presentation space accepts and its shade.
#pragma once

#include <array>
#include <cstdint>

#include "pmgpi.h"

namespace pm::gpi {

struct ColourEntry {
    LONG index;
    const char* name;
    std::uint32_t rgb; // 0x00RRGGBB
};

inline constexpr LONG first_colour_index = CLR_WHITE;
inline constexpr LONG last_colour_index = CLR_PALEGRAY;

// In index order, from CLR_WHITE (-2) to CLR_PALEGRAY (15).
inline constexpr std::array<ColourEntry, 18> default_colour_table = {{
    {CLR_WHITE, "white", 0xFFFFFF},
    {CLR_BLACK, "black", 0x000000},
    {CLR_BACKGROUND, "background", 0xFFFFFF},
    {CLR_BLUE, "blue", 0x0000FF},
    {CLR_RED, "red", 0xFF0000},
    {CLR_PINK, "pink", 0xFF00FF},
    {CLR_GREEN, "green", 0x00FF00},
    {CLR_CYAN, "cyan", 0x00FFFF},
    {CLR_YELLOW, "yellow", 0xFFFF00},
    {CLR_NEUTRAL, "neutral", 0x000000},
    {CLR_DARKGRAY, "dark gray", 0x808080},
    {CLR_DARKBLUE, "dark blue", 0x000080},
    {CLR_DARKRED, "dark red", 0x800000},
    {CLR_DARKPINK, "dark pink", 0x800080},
    {CLR_DARKGREEN, "dark green", 0x008000},
    {CLR_DARKCYAN, "dark cyan", 0x008080},
    {CLR_BROWN, "brown", 0x808000},
    {CLR_PALEGRAY, "pale gray", 0xCCCCCC},
}};

bool is_colour_index(LONG color_index);

} // namespace pm::gpi
