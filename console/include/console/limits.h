#pragma once

// The limits both sorting dialogues share: entries per cycle, and bytes per entry including the
// terminating zero byte.
inline constexpr int MAX_ENTRIES = 25;
inline constexpr int LINE_SIZE = 80;
