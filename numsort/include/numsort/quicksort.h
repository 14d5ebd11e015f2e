#pragma once

#include "console/limits.h"

#include <cstdint>

// The entries of the current cycle, slot k holding entry k + 1; quicksort sorts it in place.
extern std::int16_t numberTable[MAX_ENTRIES];

// Sorts slots left to right (both inclusive) of numberTable into ascending order. The pivot is
// the value in slot right. Needs 0 <= left and right < MAX_ENTRIES; slot left - 1, when there is
// one, must hold a value not greater than any in the range, as it does in the calls that the
// sort makes itself.
void quicksort(std::int16_t left, std::int16_t right);
