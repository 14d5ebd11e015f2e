// twirly_reference SESSION OUTDIR WIDTH HEIGHT [DPI | coarse:RATIO] (and text_probe_reference, the
// same for the text probe) Runs TWIRLY on the headless driver with its frame at WIDTH x HEIGHT,
// plays the session, and after each step (once the program is idle) writes every visible window's
// pixels to OUTDIR as <step>-<kind>-<n>.ppm (binary PPM, easy to read anywhere) and .png, and lists
// them in OUTDIR/manifest.json. DPI is the desktop's density (96 without it; the page's is 96 times
// its device pixel ratio; coarse:RATIO, the page's on a touch screen of that ratio), WIDTH and
// HEIGHT are device pixels. Exits 1 if the session cannot be read or
// the program ends before the session does.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/headless/headless_driver.h"
#include "driver/web/web_density.h"
#include "pmwin/menu.h"
#include "pmwin/window_manager.h"
#include "session_script.h"

int program_main(); // the program's main (TWIRLY's, or the text probe's), compiled under this name

namespace {

using pm::driver::SurfaceId;
using pm::driver::SurfaceKind;
using pm::driver::headless::HeadlessDriver;

const char* kind_name(SurfaceKind kind) {
    switch (kind) {
    case SurfaceKind::frame:
        return "frame";
    case SurfaceKind::dialog:
        return "dialog";
    case SurfaceKind::popup:
        return "popup";
    }
    return "surface";
}

bool write_ppm(const pm::driver::Framebuffer& fb, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << fb.width << ' ' << fb.height << "\n255\n";
    std::vector<char> row(static_cast<std::size_t>(fb.width) * 3);
    for (int y = 0; y < fb.height; ++y) {
        for (int x = 0; x < fb.width; ++x) {
            const std::uint32_t p = fb.at(x, y);
            row[x * 3] = static_cast<char>((p >> 16) & 0xFF);
            row[x * 3 + 1] = static_cast<char>((p >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<char>(p & 0xFF);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(out);
}

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

class Reference {
  public:
    Reference(std::vector<twirly_web::SessionStep> steps, std::filesystem::path out, int width,
              int height)
        : m_steps(std::move(steps)), m_out(std::move(out)), m_width(width), m_height(height) {}

    // Called each time the program is idle: records the step just played, plays the next.
    void idle(HeadlessDriver& driver) {
        if (!m_sized) {
            // The browser's frame fills the page: give the headless frame the page's size.
            const auto frames = driver.visible_surfaces(SurfaceKind::frame);
            if (frames.empty())
                return;
            m_sized = true;
            driver.host_resize(frames.front(), m_width, m_height);
            return;
        }
        // One action each time the program is idle, as the page gets them from the browser:
        // each key press is handled to the end before the next one comes.
        while (m_next < m_steps.size() && m_action == m_steps[m_next].actions.size()) {
            record(driver, m_steps[m_next].name);
            ++m_next;
            m_action = 0;
        }
        if (m_next == m_steps.size()) {
            m_finished = true;
            return; // an empty queue ends the program
        }
        const auto& action = m_steps[m_next].actions[m_action++];
        if (action.nothing) {
            // Only the page sees it (an on-screen keyboard put away).
        } else if (action.blur) {
            driver.deactivate();
        } else if (!action.insert.empty()) {
            driver.type_text(std::u32string(action.insert.begin(), action.insert.end()));
        } else if (action.resize) {
            if (const auto frames = driver.visible_surfaces(SurfaceKind::frame); !frames.empty())
                driver.host_resize(frames.front(), action.x, action.y);
        } else if (!action.tap.empty()) {
            tap(driver, action.tap);
        } else if (!action.click) {
            driver.key_press(action.stroke.key, action.stroke.mods);
        } else if (const auto frames = driver.visible_surfaces(SurfaceKind::frame);
                   !frames.empty()) {
            driver.click(frames.front(), action.x, action.y);
        }
        // A key the platform does not know makes no event; the next idle never comes then.
        if (driver.pending_events() == 0)
            idle(driver);
    }

    bool finished() const { return m_finished; }
    std::string manifest() const { return "{\n  \"steps\": [\n" + m_manifest + "\n  ]\n}\n"; }

  private:
    // Where a tap's target lies: its surface's kind, which of that kind (oldest first), and
    // the target's rectangle in the surface (device pixels).
    struct Tap {
        SurfaceKind kind = SurfaceKind::frame;
        int index = 0;
        pm::driver::Rect rect;
    };

    void tap(HeadlessDriver& driver, const std::string& target) {
        pm::win::WindowManager& wm = pm::win::manager();
        const auto frames = driver.visible_surfaces(SurfaceKind::frame);
        const auto popups = driver.visible_surfaces(SurfaceKind::popup);
        const auto dialogs = driver.visible_surfaces(SurfaceKind::dialog);
        const HWND frame = frames.empty() ? NULLHANDLE : wm.top_level_of_surface(frames.front());
        const HWND menu = WinWindowFromID(frame, FID_MENU);
        Tap spot;
        HWND window = NULLHANDLE;
        RECTL r{};
        int bar = 0, item = 0, id = 0;
        if (std::sscanf(target.c_str(), "menu:%d:%d", &bar, &item) == 2) {
            if (!popups.empty() &&
                WinSendMsg(menu, PMM_QUERYITEMRECT, MPFROM2SHORT(bar, item + 1), MPFROMP(&r))) {
                window = wm.top_level_of_surface(popups.front());
                spot.kind = SurfaceKind::popup;
            }
        } else if (std::sscanf(target.c_str(), "menu:%d", &bar) == 1) {
            if (WinSendMsg(menu, PMM_QUERYITEMRECT, MPFROM2SHORT(bar, 0), MPFROMP(&r)))
                window = menu;
        } else if (std::sscanf(target.c_str(), "control:%d", &id) == 1 && !dialogs.empty()) {
            window = WinWindowFromID(wm.top_level_of_surface(dialogs.back()), id);
            WinQueryWindowRect(window, &r);
            spot.kind = SurfaceKind::dialog;
            spot.index = static_cast<int>(dialogs.size()) - 1;
        }
        if (window == NULLHANDLE) {
            std::cerr << "tap(" << target << "): no such target shown\n";
            return;
        }
        const pm::driver::Rect at = wm.device_rect(window);
        spot.rect = {at.x + r.xLeft, at.y + at.height - r.yTop, r.xRight - r.xLeft,
                     r.yTop - r.yBottom};
        m_taps.push_back(spot);
        const SurfaceId surface = spot.kind == SurfaceKind::popup    ? popups.front()
                                  : spot.kind == SurfaceKind::dialog ? dialogs.back()
                                                                     : frames.front();
        driver.click(surface, spot.rect.x + spot.rect.width / 2,
                     spot.rect.y + spot.rect.height / 2);
    }

    void record(HeadlessDriver& driver, const std::string& step) {
        std::ostringstream entry;
        entry << "    {\"name\": " << json_string(step);
        const auto frames = driver.visible_surfaces(SurfaceKind::frame);
        if (!frames.empty())
            entry << ", \"title\": " << json_string(driver.surface(frames.front()).spec.title);
        // Positions are given from the frame's top-left corner: the page puts the frame at
        // its own top-left corner, the headless screen wherever the window manager chose.
        const pm::driver::Rect frame_at =
            frames.empty() ? pm::driver::Rect{} : driver.surface_rect(frames.front());
        entry << ", \"surfaces\": [";
        bool first = true;
        for (SurfaceKind kind : {SurfaceKind::frame, SurfaceKind::dialog, SurfaceKind::popup}) {
            int n = 0;
            for (SurfaceId id : driver.visible_surfaces(kind)) {
                const auto& surface = driver.surface(id);
                const std::string base = step + "-" + kind_name(kind) + "-" + std::to_string(n++);
                write_ppm(surface.framebuffer, m_out / (base + ".ppm"));
                std::string error;
                driver.write_png(id, (m_out / (base + ".png")).string(), error);
                const pm::driver::Rect at = driver.surface_rect(id);
                entry << (first ? "" : ", ") << "{\"kind\": \"" << kind_name(kind)
                      << "\", \"x\": " << at.x - frame_at.x << ", \"y\": " << at.y - frame_at.y
                      << ", \"width\": " << surface.framebuffer.width
                      << ", \"height\": " << surface.framebuffer.height
                      << ", \"file\": " << json_string(base + ".ppm") << "}";
                first = false;
            }
        }
        entry << "]";
        // Whether an entry field has the focus, so that the page's editable element has it.
        entry << ", \"field\": "
              << (driver.text_field().surface != pm::driver::no_surface ? "true" : "false");
        if (!m_taps.empty()) {
            entry << ", \"taps\": [";
            for (std::size_t i = 0; i < m_taps.size(); ++i) {
                const Tap& t = m_taps[i];
                entry << (i ? ", " : "") << "{\"kind\": \"" << kind_name(t.kind)
                      << "\", \"index\": " << t.index << ", \"x\": " << t.rect.x
                      << ", \"y\": " << t.rect.y << ", \"width\": " << t.rect.width
                      << ", \"height\": " << t.rect.height << "}";
            }
            entry << "]";
            m_taps.clear();
        }
        entry << "}";
        if (!m_manifest.empty())
            m_manifest += ",\n";
        m_manifest += entry.str();
    }

    std::vector<twirly_web::SessionStep> m_steps;
    std::filesystem::path m_out;
    int m_width, m_height;
    std::size_t m_next = 0;   // the step being played
    std::size_t m_action = 0; // its next action
    bool m_sized = false;
    bool m_finished = false;
    std::string m_manifest;
    std::vector<Tap> m_taps; // of the step being played
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: twirly_reference SESSION OUTDIR WIDTH HEIGHT [DPI | coarse:RATIO]\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<twirly_web::SessionStep> steps;
    std::string error;
    if (!twirly_web::parse_session(text.str(), steps, error)) {
        std::cerr << argv[1] << ":" << error << "\n";
        return 1;
    }
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    int dpi = argc == 6 ? std::atoi(argv[5]) : pm::driver::plain_dpi;
    if (argc == 6 && std::string_view(argv[5]).starts_with("coarse:"))
        dpi = pm::driver::web::page_density(std::atof(argv[5] + 7), true);
    if (width <= 0 || height <= 0 || dpi <= 0) {
        std::cerr << "WIDTH, HEIGHT and DPI must be positive\n";
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);

    Reference reference(std::move(steps), out, width, height);
    auto driver = std::make_unique<HeadlessDriver>();
    driver->set_dots_per_inch(dpi);
    driver->set_idle_handler([&reference](HeadlessDriver& d) { reference.idle(d); });
    pm::win::use_driver(std::move(driver));
    const int result = program_main();

    std::ofstream(out / "manifest.json") << reference.manifest();
    if (!reference.finished()) {
        std::cerr << "the program ended (" << result << ") before the session did\n";
        return 1;
    }
    return 0;
}
