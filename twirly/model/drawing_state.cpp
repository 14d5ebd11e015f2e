#include "twirly_model.h"

std::int16_t numBoxes = 50;
std::int16_t incDivisor = 20;
std::int16_t cxClient = 0;
std::int16_t cyClient = 0;
std::uint16_t bgColorCmd = 23; /* "~White", checked in the background menu */
std::uint16_t fgColorCmd = 32; /* "~Black", checked in the foreground menu */

/* Entries 0 and 7 are CLR_BLACK (-1) and CLR_WHITE (-2): the indices 0 and 7 would be
   CLR_BACKGROUND and CLR_NEUTRAL, which follow the system colours instead. */
const std::int32_t colorTable[16] = {-1, 1, 2, 3, 4, 5, 6, -2, 8, 9, 10, 11, 12, 13, 14, 15};
