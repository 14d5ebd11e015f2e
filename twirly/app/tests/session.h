// Runs the program's entry point on the headless driver while a test plays the user: each
// step runs when the program is idle (every message handled, every paint done), looks at
// the windows and pixels, and queues the user's next actions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/headless/headless_driver.h"
#include "pmwin.h"

int twirly_main(); // the program's main, compiled under this name for the tests

namespace twirly_test {

using pm::driver::SurfaceId;
using pm::driver::headless::HeadlessDriver;

// One message as a window procedure received it.
struct Received {
    HWND hwnd;
    USHORT msg;
    std::uintptr_t mp1, mp2;
    bool posted;
};

class Session {
  public:
    using Step = std::function<void(Session&)>;

    Session();
    ~Session();

    // Queues a step; steps run in order, one each time the program is idle.
    Session& then(Step step);
    // Runs the program to its end; returns main's result.
    int run();
    // True when the program ended on its own (not because the script ran out of steps).
    bool ended_by_program() const { return !m_ran_out; }
    std::size_t steps_left() const { return m_steps.size() - m_next_step; }

    HeadlessDriver& driver() { return *m_driver; }

    // The program's windows, while it runs.
    HWND frame();
    HWND client();
    HWND menu();
    SurfaceId frame_surface();

    // The client's pixels in its own coordinates (origin lower left, y upwards), 0x00RRGGBB.
    std::uint32_t client_pixel(int x, int y);
    int client_width();
    int client_height();
    // Where a point of a window lies in its surface, device pixels (for clicks).
    void window_to_surface(HWND hwnd, int x, int y, int& sx, int& sy);

    // Every message window procedures received since the last clear.
    const std::vector<Received>& received() const { return m_received; }
    void clear_received() { m_received.clear(); }
    // WM_PAINT messages the client received since the last clear.
    int client_paints();

    // Writes every surface as PNG under the test output folder, named after the test.
    void save_pngs(const std::string& tag);

  private:
    HeadlessDriver* m_driver = nullptr;
    std::vector<Step> m_steps;
    std::size_t m_next_step = 0;
    bool m_ran_out = false;
    std::vector<Received> m_received;
};

// The shade of a colour index in the default colour table.
std::uint32_t rgb(LONG color_index);

// Puts the drawing state back to its initial values (it outlives a run of main).
void reset_drawing_state();

} // namespace twirly_test
