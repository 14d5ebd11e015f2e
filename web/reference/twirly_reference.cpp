// twirly_reference SESSION OUTDIR WIDTH HEIGHT [DPI] (and text_probe_reference, the same for
// the text probe)
// Runs TWIRLY on the headless driver with its frame at WIDTH x HEIGHT, plays the session, and after
// each step (once the program is idle) writes every visible window's pixels to OUTDIR as
// <step>-<kind>-<n>.ppm (binary PPM, easy to read anywhere) and .png, and lists them in
// OUTDIR/manifest.json. DPI is the desktop's density (96 without it; the page's is 96 times its
// device pixel ratio), WIDTH and HEIGHT are device pixels. Exits 1 if the session cannot be read or
// the program ends before the session does.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/headless/headless_driver.h"
#include "pmwin/window_manager.h"
#include "session_script.h"

int program_main(); // the program's main (TWIRLY's, or the text probe's), compiled under this name

namespace {

using pm::driver::HeadlessDriver;
using pm::driver::SurfaceId;
using pm::driver::SurfaceKind;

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
        if (action.blur) {
            driver.deactivate();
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
        entry << "]}";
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
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: twirly_reference SESSION OUTDIR WIDTH HEIGHT [DPI]\n";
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
    const int dpi = argc == 6 ? std::atoi(argv[5]) : pm::driver::plain_dpi;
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
