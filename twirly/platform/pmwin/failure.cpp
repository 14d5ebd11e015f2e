/*
 * Holds one process-wide report, where an empty string means no failure and leaves room for the
 * next note.
 */
#include "pmwin/failure.h"

namespace pm::win {

namespace {

std::string g_failure;

} // namespace

void note_failure(std::string line) {
    if (g_failure.empty())
        g_failure = std::move(line);
}

const std::string& failure() {
    return g_failure;
}

void clear_failure() {
    g_failure.clear();
}

} // namespace pm::win
