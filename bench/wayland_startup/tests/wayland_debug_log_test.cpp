/*
 * Plays short logs, line by line, into a FirstCommitFinder and checks which line it answers to and
 * with what stamp. Each log in the table sets one rule apart: a commit before the buffer, a
 * cursor's surface, a detached buffer, a reused surface number, lines that are no requests,
 * malformed stamps. The lines before the expected one are part of the check, since an answer to
 * any of them gives a wrong index. A new rule needs only another entry in the table.
 */
#include "wayland_debug_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Log {
    // Shown by SCOPED_TRACE with a failure, to tell which log it came from.
    const char* name;
    std::vector<std::string> lines;
    // The line that is the first commit, and its stamp.
    std::optional<std::size_t> commit_line;
    // The stamp without its point: "[3892646.866]" gives 3892646866. It needs 32 unsigned bits,
    // and the last log goes up to 4294967295, the largest such number. It stays 0 and is not
    // compared where no commit is expected.
    std::uint32_t stamp_us = 0;
};

// As libwayland 1.21 writes them; the first two logs are cut from real starts.
const Log logs[] = {
    {"the first configure's commit, not the one before the buffer",
     {"[3892644.514]  -> wl_display@1.get_registry(new id wl_registry@2)",
      "[3892646.592]  -> wl_compositor@5.create_surface(new id wl_surface@8)",
      "[3892646.597]  -> xdg_wm_base@6.get_xdg_surface(new id xdg_surface@9, wl_surface@8)",
      "[3892646.601]  -> xdg_surface@9.get_toplevel(new id xdg_toplevel@10)",
      "[3892646.611]  -> wl_surface@8.commit()", "[3892646.851] xdg_surface@9.configure(2)",
      "[3892646.854]  -> xdg_surface@9.ack_configure(2)",
      "[3892646.858]  -> wl_surface@8.attach(wl_buffer@7, 0, 0)",
      "[3892646.862]  -> wl_surface@8.damage_buffer(0, 0, 640, 480)",
      "[3892646.866]  -> wl_surface@8.commit()", "[3892647.296] xdg_surface@9.configure(4)"},
     9,
     3892646866u},
    {"a buffer attached before the configure counts from its commit on",
     {"[3900139.461]  -> wl_compositor@5.create_surface(new id wl_surface@3)",
      "[3900139.482]  -> xdg_wm_base@6.get_xdg_surface(new id xdg_surface@11, wl_surface@3)",
      "[3900139.521]  -> wl_surface@3.set_buffer_scale(1)",
      "[3900141.528]  -> wl_surface@3.attach(wl_buffer@15, 0, 0)",
      "[3900141.536]  -> wl_surface@3.commit()"},
     4,
     3900141536u},
    {"a cursor's surface is no window",
     {"[   1000.000]  -> wl_compositor@5.create_surface(new id wl_surface@3)",
      "[   1000.001]  -> wl_compositor@5.create_surface(new id wl_surface@4)",
      "[   1000.002]  -> xdg_wm_base@6.get_xdg_surface(new id xdg_surface@5, wl_surface@4)",
      "[   1000.010]  -> wl_surface@3.attach(wl_buffer@9, 0, 0)",
      "[   1000.011]  -> wl_surface@3.commit()",
      "[   1000.012]  -> wl_pointer@7.set_cursor(1, wl_surface@3, 0, 0)",
      "[   1000.020]  -> wl_surface@4.attach(wl_buffer@10, 0, 0)",
      "[   1000.021]  -> wl_surface@4.commit()"},
     7,
     1000021u},
    {"a buffer taken away again is no picture",
     {"[   2000.000]  -> xdg_wm_base@6.get_xdg_surface(new id xdg_surface@5, wl_surface@4)",
      "[   2000.001]  -> wl_surface@4.attach(wl_buffer@10, 0, 0)",
      "[   2000.002]  -> wl_surface@4.attach(nil, 0, 0)", "[   2000.003]  -> wl_surface@4.commit()",
      "[   2000.004]  -> wl_surface@4.attach(wl_buffer@10, 0, 0)",
      "[   2000.005]  -> wl_surface@4.commit()"},
     5,
     2000005u},
    {"a window's number taken again by another surface",
     {"[   3000.000]  -> xdg_wm_base@6.get_xdg_surface(new id xdg_surface@5, wl_surface@4)",
      "[   3000.001]  -> wl_surface@4.destroy()",
      "[   3000.002]  -> wl_compositor@2.create_surface(new id wl_surface@4)",
      "[   3000.003]  -> wl_surface@4.attach(wl_buffer@10, 0, 0)",
      "[   3000.004]  -> wl_surface@4.commit()"},
     std::nullopt},
    {"events and the program's own words are no requests",
     {"[   4000.000]  -> xdg_wm_base@6.get_xdg_surface(new id xdg_surface@5, wl_surface@4)",
      "[   4000.001]  -> wl_surface@4.attach(wl_buffer@10, 0, 0)",
      "[   4000.002] wl_surface@4.commit()", "twirly: [   4000.003]  -> wl_surface@4.commit()",
      "[4000.004]  -> wl_surface@4.commit()"},
     4,
     4000004u},
    {"stamps near the wrap of the clock, and malformed ones",
     {"[4294967.000]  -> xdg_wm_base@6.get_xdg_surface(new id xdg_surface@5, wl_surface@4)",
      "[4294967.001]  -> wl_surface@4.attach(wl_buffer@10, 0, 0)",
      "[4294967.2x5]  -> wl_surface@4.commit()", "[4294967.29]  -> wl_surface@4.commit()",
      "[4294967.295  -> wl_surface@4.commit()", "[4294967.295]  -> wl_surface@4.commit()"},
     5,
     4294967295u},
};

TEST(FirstCommitFinder, FindsTheFirstPictureOfAWindow) {
    for (const Log& log : logs) {
        SCOPED_TRACE(log.name);
        // A new finder for each log, because the logs use the same surface numbers: a wl_surface@4
        // remembered as a window from one log would falsify the next.
        bench::FirstCommitFinder finder;
        std::optional<std::size_t> found;
        std::uint32_t stamp = 0;
        // Stops at the first answer, as the finder itself does not: it would answer again to a
        // later commit of the same window.
        for (std::size_t i = 0; i < log.lines.size() && !found; ++i) {
            if (const auto commit = finder.read(log.lines[i])) {
                found = i;
                stamp = *commit;
            }
        }
        // Compares the optionals whole, so a commit missed, one found where none is expected and
        // one found at the wrong line all fail here. In the log of the reused number both must be
        // empty.
        EXPECT_EQ(found, log.commit_line);
        if (found) {
            // Without an answer there is no stamp to compare, and the check above has already
            // judged the case.
            EXPECT_EQ(stamp, log.stamp_us);
        }
    }
}

} // namespace
