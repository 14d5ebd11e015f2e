#include "resource_ids.h"
#include "twirly_model.h"

std::int16_t numBoxes = 50;
std::int16_t incDivisor = 20;
std::int16_t cxClient = 0;
std::int16_t cyClient = 0;
std::uint16_t bgColorCmd = IDM_BACKGROUND + 7; /* "~White", checked in twirly.rc */
std::uint16_t fgColorCmd = IDM_FOREGROUND + 0; /* "~Black", checked in twirly.rc */

/* Entries 0 and 7 are CLR_BLACK (-1) and CLR_WHITE (-2): the indices 0 and 7 would be
   CLR_BACKGROUND and CLR_NEUTRAL, which follow the system colours instead. */
const std::int32_t colorTable[16] = {-1, 1, 2, 3, 4, 5, 6, -2, 8, 9, 10, 11, 12, 13, 14, 15};
