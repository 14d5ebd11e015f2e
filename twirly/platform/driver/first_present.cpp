/*
 * The constructor reads the environment once, and the first presented() call clears the flag
 * before printing, so later calls return at once.
 */
#include "driver/first_present.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace pm::driver {

FirstPresentReport::FirstPresentReport() {
    const char* flag = std::getenv("PM_REPORT_FIRST_PRESENT");
    m_pending = flag && std::strcmp(flag, "1") == 0;
}

void FirstPresentReport::presented() {
    if (!m_pending)
        return;
    m_pending = false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 5 ns give 2000000005.
    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    std::fprintf(stderr, "first-present %lld\n", ns);
    std::fflush(stderr);
}

} // namespace pm::driver
