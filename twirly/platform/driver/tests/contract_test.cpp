// What driver.h promises, checked the same way on every display driver: the headless driver
// always, the X11 driver on the display DISPLAY names (tests/xvfb/run.sh gives it one of its
// own), the Wayland driver on the tests' own compositor, started for each test, whose program
// ctest gives as the last argument. Each driver comes with a host: the test's side of the display,
// which reads back what the display shows of a surface and plays the display's part (a resize, a
// lost picture, a change of density, another program taking the keyboard, the display going away).
// What a host cannot be made to do is skipped, saying why.
#include "driver/headless/headless_driver.h"
#include "driver/wayland/wayland_driver.h"
#include "driver/x11/x11_driver.h"
#include "x11_test_client.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pm::driver {
namespace {

using Clock = std::chrono::steady_clock;

// The test's side of the display a driver runs on.
class Host {
  public:
    virtual ~Host() = default;
    virtual std::unique_ptr<Driver> make_driver(std::string& error) = 0;
    // Called for each surface the test makes.
    virtual void created(SurfaceId id, SurfaceKind kind) {
        (void)id;
        (void)kind;
    }
    // What the display shows of the surface now, 0x00RRGGBB; nothing while it shows none of it.
    virtual std::optional<Framebuffer> picture(SurfaceId id) = 0;
    // The display's own doings, as a user or another program would make them; false where
    // the host cannot be made to do it (the reason in `why`).
    virtual bool resize(SurfaceId id, int width, int height) = 0;
    virtual bool expose(SurfaceId id, std::string& why) = 0;
    // The display lost by what the program did not do (X11: another client destroys a
    // window of ours; Wayland: a protocol error), or by the end of its connection.
    enum class Loss { behind_the_back, connection_ends };
    virtual bool lose_display(SurfaceId some_surface, Loss loss, std::string& why) = 0;
    virtual bool set_density(int dpi, std::string& why) = 0;
    // An event of the host's own for the surface (of `type`), which comes after any the host
    // made before it.
    virtual bool mark(SurfaceId id, EventType& type, std::string& why) {
        type = EventType::exposed;
        return expose(id, why);
    }
    // Whether the display has the keyboard with the surface.
    virtual bool has_keyboard(SurfaceId id) = 0;
    // Another program takes the keyboard; then it comes back to `id`.
    virtual bool take_keyboard(std::string& why) = 0;
    virtual bool give_keyboard_back(SurfaceId id) = 0;
    // A key typed on the keyboard, at whichever surface has it.
    virtual bool type_key(std::string& why) = 0;
};

class HeadlessHost final : public Host {
  public:
    std::unique_ptr<Driver> make_driver(std::string&) override {
        auto driver = std::make_unique<headless::HeadlessDriver>();
        m_driver = driver.get();
        // Pictures are kept only while a present handler follows the presents.
        m_driver->set_present_handler(
            [](const headless::HeadlessDriver&, SurfaceId, const Rect&) {});
        return driver;
    }
    std::optional<Framebuffer> picture(SurfaceId id) override {
        if (!m_driver->has_surface(id) || !m_driver->surface(id).visible)
            return std::nullopt;
        return m_driver->surface(id).picture;
    }
    bool resize(SurfaceId id, int width, int height) override {
        m_driver->host_resize(id, width, height);
        return true;
    }
    bool expose(SurfaceId id, std::string&) override {
        m_driver->host_expose(id);
        return true;
    }
    bool lose_display(SurfaceId, Loss, std::string&) override {
        m_driver->lose_display("the test took the display away");
        return true;
    }
    bool set_density(int dpi, std::string&) override {
        m_driver->set_dots_per_inch(dpi);
        return true;
    }
    bool has_keyboard(SurfaceId id) override { return m_driver->focus() == id; }
    bool type_key(std::string&) override {
        m_driver->key_press(Key::enter);
        return true;
    }
    bool take_keyboard(std::string&) override {
        m_driver->deactivate();
        return true;
    }
    bool give_keyboard_back(SurfaceId) override {
        m_driver->activate();
        return true;
    }

  private:
    headless::HeadlessDriver* m_driver = nullptr;
};

// The X display, looked at through a connection of the test's own: windows found by their
// title (each surface a title of its own), pictures read back with GetImage.
class X11Host final : public Host {
  public:
    X11Host() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection) == 0)
            m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
    ~X11Host() override {
        m_client.set_resources(nullptr);
        xcb_disconnect(m_connection);
    }
    std::unique_ptr<Driver> make_driver(std::string& error) override {
        if (!m_screen) {
            error = "the test's own connection to the display failed";
            return nullptr;
        }
        return make_x11_driver(error);
    }

    std::optional<Framebuffer> picture(SurfaceId id) override {
        const xcb_window_t window = window_of(id);
        if (window == XCB_NONE)
            return std::nullopt;
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!viewable)
            return std::nullopt;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!geometry)
            return std::nullopt;
        Framebuffer picture;
        picture.resize(geometry->width, geometry->height);
        free(geometry);
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              static_cast<std::uint16_t>(picture.width),
                                              static_cast<std::uint16_t>(picture.height), ~0u),
                                nullptr);
        if (!image)
            return std::nullopt;
        const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
        const std::size_t length = static_cast<std::size_t>(xcb_get_image_data_length(image)) / 4;
        // 24-bit depth in 32-bit pixels, rows unpadded at that size.
        if (length == picture.pixels.size())
            for (std::size_t i = 0; i < length; ++i)
                picture.pixels[i] = data[i] & 0xFFFFFFu;
        free(image);
        if (length != picture.pixels.size())
            return std::nullopt;
        return picture;
    }
    bool resize(SurfaceId id, int width, int height) override {
        const xcb_window_t window = window_of(id);
        const std::uint32_t size[] = {static_cast<std::uint32_t>(width),
                                      static_cast<std::uint32_t>(height)};
        xcb_configure_window(m_connection, window,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        sync();
        return window != XCB_NONE;
    }
    bool expose(SurfaceId id, std::string&) override {
        const xcb_window_t window = window_of(id);
        xcb_clear_area(m_connection, 1, window, 0, 0, 0, 0);
        sync();
        return window != XCB_NONE;
    }
    // Another client destroys a window of the program's (driver.h's "a surface destroyed
    // behind the program's back"), or has the server close the program's connection.
    bool lose_display(SurfaceId some_surface, Loss loss, std::string& why) override {
        const xcb_window_t window = window_of(some_surface);
        if (window == XCB_NONE) {
            why = "the surface's window never appeared";
            return false;
        }
        if (loss == Loss::behind_the_back)
            xcb_destroy_window(m_connection, window);
        else
            xcb_kill_client(m_connection, window);
        sync();
        return true;
    }
    bool set_density(int dpi, std::string&) override {
        m_client.set_resources(("Xft.dpi:\t" + std::to_string(dpi) + "\n").c_str());
        return true;
    }
    // xdotool types through XTEST; once it has ended, the server has made the events.
    bool type_key(std::string& why) override {
        if (std::system("xdotool key Return") == 0)
            return true;
        why = "xdotool could not type";
        return false;
    }
    bool has_keyboard(SurfaceId id) override {
        return m_client.focused_title() == "s" + std::to_string(id);
    }
    // A window of the test's own, mapped and given the X focus.
    bool take_keyboard(std::string& why) override {
        m_other = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_other, m_screen->root, 300, 300, 40,
                          40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, m_other);
        sync();
        // Only a viewable window takes the focus.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (!viewable(m_other)) {
            if (Clock::now() > deadline) {
                why = "the test's own window never became viewable";
                return false;
            }
            usleep(2'000);
        }
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_other, XCB_CURRENT_TIME);
        sync();
        return true;
    }
    bool give_keyboard_back(SurfaceId id) override {
        const xcb_window_t window = window_of(id);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        sync();
        return window != XCB_NONE;
    }

  private:
    void sync() {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    bool viewable(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool result = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        return result;
    }
    // The surfaces are titled "s<id>" by the tests; the driver's requests and ours reach the
    // server in no set order, so the window may take a moment to appear.
    xcb_window_t window_of(SurfaceId id) {
        const std::string title = "s" + std::to_string(id);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (const xcb_window_t window = m_client.window_named(title))
                return window;
            if (Clock::now() > deadline)
                return XCB_NONE;
            usleep(2'000);
        }
    }

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen = nullptr;
    testing::TestClient m_client;
    xcb_window_t m_other = XCB_NONE;
};

const char* const other_program = OTHER_WAYLAND_PROGRAM;

// The tests' own compositor (tests/wayland/scale_compositor.cpp), started for each test on a
// runtime folder of its own with one output of scale 1 and a fractional scale of 1 offered,
// and asked by its commands on standard input: the first window's picture, its size, a
// protocol error, keys, a new fractional scale.
class WaylandHost final : public Host {
  public:
    explicit WaylandHost(const std::string& compositor) {
        char folder[] = "/tmp/driver-contract.XXXXXX";
        if (!mkdtemp(folder))
            return;
        m_folder = folder;
        int to[2], from[2];
        if (pipe(to) != 0 || pipe(from) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(to[0], 0);
            dup2(from[1], 1);
            close(to[1]);
            close(from[0]);
            setenv("XDG_RUNTIME_DIR", folder, 1);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execl(compositor.c_str(), compositor.c_str(), "--fractional", "120", "1",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(to[0]);
        close(from[1]);
        m_to = fdopen(to[1], "w");
        m_from = fdopen(from[0], "r");
        const std::string ready = answer();
        if (ready.rfind("ready ", 0) == 0)
            m_socket = ready.substr(6);
    }
    ~WaylandHost() override {
        give_keyboard_back(no_surface);
        if (m_to) {
            std::fputs("quit\n", m_to);
            std::fclose(m_to);
        }
        if (m_from)
            std::fclose(m_from);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    std::unique_ptr<Driver> make_driver(std::string& error) override {
        if (m_socket.empty()) {
            error = "the test compositor did not start";
            return nullptr;
        }
        setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        setenv("WAYLAND_DISPLAY", m_socket.c_str(), 1);
        return make_wayland_driver(error);
    }
    void created(SurfaceId id, SurfaceKind kind) override {
        if (kind == SurfaceKind::popup) {
            m_popup = id;
            return;
        }
        if (m_first == no_surface)
            m_first = id;
        m_newest = id;
    }
    // The compositor keeps the first window's picture, the newest other's and the newest
    // pop-up's.
    std::optional<Framebuffer> picture(SurfaceId id) override {
        const char* which = id == m_first    ? "frame"
                            : id == m_newest ? "top"
                            : id == m_popup  ? "popup"
                                             : nullptr;
        if (!which)
            return std::nullopt;
        const std::string file = m_folder + "/picture.ppm";
        const std::string reply = ask("picture " + file + " " + which);
        if (reply.rfind("ok ", 0) != 0)
            return std::nullopt;
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (!in)
            return std::nullopt;
        Framebuffer picture;
        int width = 0, height = 0, top = 0;
        if (std::fscanf(in, "P6 %d %d %d", &width, &height, &top) == 3 && std::fgetc(in) != EOF) {
            picture.resize(width, height);
            std::vector<unsigned char> rgb(picture.pixels.size() * 3);
            if (std::fread(rgb.data(), 1, rgb.size(), in) == rgb.size())
                for (std::size_t i = 0; i < picture.pixels.size(); ++i)
                    picture.pixels[i] = std::uint32_t{rgb[i * 3]} << 16 |
                                        std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
        }
        std::fclose(in);
        return picture;
    }
    bool resize(SurfaceId id, int width, int height) override {
        return id == m_first &&
               ask("size " + std::to_string(width) + " " + std::to_string(height)) == "ok";
    }
    bool expose(SurfaceId, std::string& why) override {
        why = "a Wayland compositor keeps the surface's buffer: no pixels are ever lost";
        return false;
    }
    // Keys go to the newest window.
    bool mark(SurfaceId id, EventType& type, std::string& why) override {
        type = EventType::key_down;
        if (id != m_newest) {
            why = "only the newest window has the keyboard";
            return false;
        }
        return ask("key Return") == "ok";
    }
    bool lose_display(SurfaceId some_surface, Loss loss, std::string& why) override {
        if (loss == Loss::connection_ends) {
            // The compositor ends, as a server that goes away.
            tell("quit");
            const bool ended = m_pid > 0 && waitpid(m_pid, nullptr, 0) == m_pid;
            m_pid = -1;
            return ended;
        }
        if (some_surface != m_first) {
            why = "the compositor errs only on the first window";
            return false;
        }
        return ask("error") == "ok";
    }
    // Fractional scales from the compositor, in 120ths: a density of 96 for each whole one.
    bool set_density(int dpi, std::string&) override {
        return ask("scale " + std::to_string(dpi * 120 / plain_dpi)) == "ok";
    }
    bool has_keyboard(SurfaceId id) override { return id == m_newest; }
    bool type_key(std::string&) override { return ask("key Return") == "ok"; }
    // Another program's window, which the compositor gives the keyboard as the newest; when
    // it ends, the keyboard comes back to ours.
    bool take_keyboard(std::string& why) override {
        m_other = fork();
        if (m_other == 0) {
            // The driver blocks SIGTERM for its own wait; the other program ends by it.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            signal(SIGPIPE, SIG_DFL);
            execl(other_program, other_program, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (m_other < 0)
            why = "no process for another program";
        return m_other > 0;
    }
    bool give_keyboard_back(SurfaceId) override {
        if (m_other <= 0)
            return false;
        kill(m_other, SIGTERM);
        waitpid(m_other, nullptr, 0);
        m_other = -1;
        return true;
    }

  private:
    std::string answer() {
        char line[512];
        if (!m_from || !std::fgets(line, sizeof line, m_from))
            return {};
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    void tell(const std::string& command) {
        if (!m_to)
            return;
        std::fputs((command + "\n").c_str(), m_to);
        std::fflush(m_to);
    }
    std::string ask(const std::string& command) {
        if (!m_to)
            return {};
        tell(command);
        return answer();
    }

    std::string m_folder, m_socket;
    pid_t m_pid = -1, m_other = -1;
    std::FILE* m_to = nullptr;
    std::FILE* m_from = nullptr;
    SurfaceId m_first = no_surface, m_newest = no_surface, m_popup = no_surface;
};

// The compositor ctest gives as the last argument (add_display_test's SERVER compositor).
std::string compositor_path;

struct HostKind {
    const char* name;
    // Why the host is not there, or null when it is.
    std::function<const char*()> missing;
    std::function<std::unique_ptr<Host>()> make;
};
void PrintTo(const HostKind& kind, std::ostream* out) {
    *out << kind.name;
}

const HostKind hosts[] = {
    {"headless", [] { return static_cast<const char*>(nullptr); },
     [] { return std::unique_ptr<Host>(new HeadlessHost); }},
    {"x11", [] { return std::getenv("DISPLAY") ? nullptr : "no DISPLAY"; },
     [] { return std::unique_ptr<Host>(new X11Host); }},
    {"wayland", [] { return compositor_path.empty() ? "no test compositor given" : nullptr; },
     [] { return std::unique_ptr<Host>(new WaylandHost(compositor_path)); }},
};

constexpr std::uint32_t first_colour = 0x336699, second_colour = 0xCC4411;

class Contract : public ::testing::TestWithParam<HostKind> {
  protected:
    void SetUp() override {
        if (const char* why = GetParam().missing())
            GTEST_SKIP() << why;
        host = GetParam().make();
        std::string error;
        driver = host->make_driver(error);
        ASSERT_NE(driver, nullptr) << error;
    }
    void TearDown() override {
        driver.reset();
        host.reset();
    }

    // A surface titled after its id, as the hosts find it.
    SurfaceId create(SurfaceKind kind, const Rect& rect, SurfaceId owner = no_surface,
                     const Rect& anchor = {}) {
        const SurfaceId id = driver->create_surface({kind, "", rect, owner, anchor});
        driver->set_title(id, "s" + std::to_string(id));
        host->created(id, kind);
        return id;
    }

    // The whole framebuffer painted: `colour`, with a mark at each corner and a line down
    // the middle, so that a picture shifted, cropped or turned shows.
    static void paint(Framebuffer& framebuffer, std::uint32_t colour) {
        for (int y = 0; y < framebuffer.height; ++y)
            for (int x = 0; x < framebuffer.width; ++x)
                framebuffer.at(x, y) = colour;
        const int w = framebuffer.width, h = framebuffer.height;
        framebuffer.at(0, 0) = 0xFF0000;
        framebuffer.at(w - 1, 0) = 0x00FF00;
        framebuffer.at(0, h - 1) = 0x0000FF;
        framebuffer.at(w - 1, h - 1) = 0xFFFFFF;
        for (int y = 1; y < h - 1; ++y)
            framebuffer.at(w / 2, y) = 0x010203;
    }
    void present_whole(SurfaceId id, std::uint32_t colour) {
        Framebuffer& framebuffer = driver->framebuffer(id);
        paint(framebuffer, colour);
        driver->present(id, {0, 0, framebuffer.width, framebuffer.height});
    }

    // Takes the driver's events into `events` until `done` holds, for at most `seconds`;
    // false when the deadline passed first.
    bool wait_for(const std::function<bool()>& done, int seconds = 10) {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            take_events();
            if (done())
                return true;
            if (Clock::now() > deadline)
                return false;
            usleep(2'000);
        }
    }
    void take_events() {
        Event event;
        while (driver->next_event(event, false))
            events.push_back(event);
    }
    // The first event of `type` for `id` taken since `from`, or -1.
    int find(EventType type, SurfaceId id, std::size_t from = 0) const {
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].type == type && (id == no_surface || events[i].surface == id))
                return static_cast<int>(i);
        return -1;
    }
    int count(EventType type) const {
        int n = 0;
        for (const Event& event : events)
            n += event.type == type;
        return n;
    }
    // Whether the host shows `expected` (as painted) for the surface.
    bool shows(SurfaceId id, const Framebuffer& expected) {
        const std::optional<Framebuffer> seen = host->picture(id);
        return seen && seen->width == expected.width && seen->height == expected.height &&
               seen->pixels == expected.pixels;
    }
    // Where the host's picture differs from `expected`, for a failure's message.
    std::string difference(SurfaceId id, const Framebuffer& expected) {
        const std::optional<Framebuffer> seen = host->picture(id);
        if (!seen)
            return "the host shows nothing of the surface";
        if (seen->width != expected.width || seen->height != expected.height)
            return "the host shows " + std::to_string(seen->width) + " by " +
                   std::to_string(seen->height) + ", not " + std::to_string(expected.width) +
                   " by " + std::to_string(expected.height);
        Rect wrong;
        int count = 0;
        char first[64] = "";
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x)
                if (seen->at(x, y) != expected.at(x, y)) {
                    if (count++ == 0)
                        std::snprintf(first, sizeof first, " (first at %d,%d: %06X, not %06X)", x,
                                      y, seen->at(x, y), expected.at(x, y));
                    wrong = unite(wrong, Rect{x, y, 1, 1});
                }
        return std::to_string(count) + " pixels differ, within " + std::to_string(wrong.x) + "," +
               std::to_string(wrong.y) + " " + std::to_string(wrong.width) + " by " +
               std::to_string(wrong.height) + first;
    }
    // A shown frame with its first picture on the screen.
    SurfaceId shown_frame(const Rect& rect = {40, 30, 120, 80}) {
        const SurfaceId id = create(SurfaceKind::frame, rect);
        present_whole(id, first_colour);
        driver->show_surface(id, true);
        EXPECT_TRUE(shows_answering(id, first_colour))
            << "waited for the frame's first picture on the screen";
        return id;
    }
    // Waits for the host to show the surface's picture, answering its exposes and changes of
    // decoration as the window manager does, by presenting the whole surface anew.
    bool shows_answering(SurfaceId id, std::uint32_t colour) {
        std::size_t answered = events.size();
        return wait_for([&] {
            for (; answered < events.size(); ++answered) {
                const Event& event = events[answered];
                if (event.surface == id &&
                    (event.type == EventType::exposed || event.type == EventType::decorations))
                    present_whole(id, colour);
            }
            return shows(id, driver->framebuffer(id));
        });
    }

    std::unique_ptr<Host> host;
    std::unique_ptr<Driver> driver;
    std::vector<Event> events;
};

// A surface is created hidden; a present to it is kept, and shown with it, whole: a frame, a
// dialog of it and a pull-down of it (opening from a title in its menu bar).
TEST_P(Contract, ANewSurfaceIsShownOnlyAfterItsFirstPresentWithThatPicture) {
    struct Case {
        SurfaceKind kind;
        Rect rect;
        const char* what;
    };
    const Case cases[] = {
        {SurfaceKind::frame, {40, 30, 120, 80}, "frame"},
        {SurfaceKind::dialog, {70, 60, 90, 50}, "dialog"},
        {SurfaceKind::popup, {50, 60, 64, 40}, "pull-down"},
    };
    SurfaceId frame = no_surface;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SurfaceId id = create(c.kind, c.rect, frame,
                                    c.kind == SurfaceKind::popup ? Rect{50, 40, 30, 20} : Rect{});
        ASSERT_NE(id, no_surface);
        if (frame == no_surface)
            frame = id;
        EXPECT_EQ(driver->framebuffer(id).width, c.rect.width);
        EXPECT_EQ(driver->framebuffer(id).height, c.rect.height);
        const std::size_t from = events.size();
        present_whole(id, c.kind == SurfaceKind::dialog ? second_colour : first_colour);
        // What the driver has to send goes out as it takes its events.
        take_events();
        EXPECT_FALSE(host->picture(id)) << "a hidden surface is on the screen";

        driver->show_surface(id, true);
        EXPECT_TRUE(
            shows_answering(id, c.kind == SurfaceKind::dialog ? second_colour : first_colour))
            << "waited for the first picture to show with the surface; "
            << difference(id, driver->framebuffer(id));
        // The host's exposes of the map came before the picture that answers them: none is
        // reported, but one that follows a change of decoration (which asks for a new
        // picture).
        take_events();
        bool redecorated = false;
        for (std::size_t i = from; i < events.size(); ++i) {
            const Event& event = events[i];
            redecorated =
                redecorated || (event.type == EventType::decorations && event.surface == id);
            EXPECT_FALSE(event.type == EventType::exposed && event.surface == id && !redecorated)
                << "an expose of the map, which the first picture answered, was reported";
        }
    }
}

// present() shows the dirty part of the framebuffer: the rest of the picture stays as it was.
// (The window manager's framebuffer holds what is on the screen outside the dirty part, so a
// driver may send more of it: the Wayland driver sometimes sends a whole buffer.)
TEST_P(Contract, APresentShowsItsDirtyPartOverThePictureBefore) {
    const SurfaceId id = shown_frame();
    Framebuffer& framebuffer = driver->framebuffer(id);
    const Rect dirty{10, 20, 50, 30};
    for (int y = dirty.y; y < dirty.y + dirty.height; ++y)
        for (int x = dirty.x; x < dirty.x + dirty.width; ++x)
            framebuffer.at(x, y) = second_colour ^ static_cast<std::uint32_t>(x * 7 + y);
    driver->present(id, dirty);
    Framebuffer expected = framebuffer;
    EXPECT_TRUE(wait_for([&] { return shows(id, expected); }))
        << "waited for the dirty part over the picture before; " << difference(id, expected);

    // Past the framebuffer's edges the dirty part is clipped; nothing at all shows nothing new.
    paint(framebuffer, first_colour);
    driver->present(id, {-10, -10, 500, 500});
    expected = framebuffer;
    EXPECT_TRUE(wait_for([&] { return shows(id, expected); }))
        << "waited for the clipped whole picture; " << difference(id, expected);
    driver->present(id, {30, 30, 0, 0});
    take_events();
    EXPECT_TRUE(shows(id, expected)) << "an empty present changed the picture";
}

TEST_P(Contract, ALostPictureComesAsAnExposeAndNothingIsPresentedByItself) {
    const SurfaceId id = shown_frame();
    events.clear();
    paint(driver->framebuffer(id), second_colour); // painted, not presented
    std::string why;
    if (!host->expose(id, why))
        GTEST_SKIP() << why;
    EXPECT_TRUE(wait_for([&] { return find(EventType::exposed, id) >= 0; }))
        << "waited for the expose";
    // The driver answers nothing by itself: what was painted and not presented stays off
    // the screen until the window manager's present.
    const std::optional<Framebuffer> seen = host->picture(id);
    ASSERT_TRUE(seen);
    EXPECT_NE(seen->pixels, driver->framebuffer(id).pixels)
        << "the driver presented a picture nobody presented";
    driver->present(id, {0, 0, driver->framebuffer(id).width, driver->framebuffer(id).height});
    const Framebuffer expected = driver->framebuffer(id);
    EXPECT_TRUE(wait_for([&] { return shows(id, expected); })) << "waited for the answer";
}

// A host resize: `resized` with the new size, then `exposed`; the framebuffer takes the size.
TEST_P(Contract, AHostResizeComesAsResizedThenExposedAndTheFramebufferFollows) {
    const SurfaceId id = shown_frame();
    events.clear();
    ASSERT_TRUE(host->resize(id, 170, 95));
    ASSERT_TRUE(wait_for([&] {
        const int resized = find(EventType::resized, id);
        return resized >= 0 && find(EventType::exposed, id, resized) >= 0;
    })) << "waited for resized followed by exposed";
    const Event& resized = events[static_cast<std::size_t>(find(EventType::resized, id))];
    EXPECT_EQ(resized.width, 170);
    EXPECT_EQ(resized.height, 95);
    EXPECT_EQ(driver->framebuffer(id).width, 170);
    EXPECT_EQ(driver->framebuffer(id).height, 95);
    EXPECT_EQ(driver->framebuffer(id).pixels.size(), 170u * 95u);
    EXPECT_EQ(driver->surface_rect(id).width, 170);
    EXPECT_EQ(driver->surface_rect(id).height, 95);

    // The answer at the new size reaches the screen whole.
    present_whole(id, second_colour);
    const Framebuffer expected = driver->framebuffer(id);
    EXPECT_TRUE(wait_for([&] { return shows(id, expected); }))
        << "waited for the picture at the new size";
}

// The window manager's own resize: the framebuffer follows at once, and the expose the host
// makes of it is answered by the next whole present, so it is not reported.
TEST_P(Contract, TheWindowManagersResizeIsAnsweredByItsPresent) {
    const SurfaceId id = shown_frame();
    driver->move_surface(id, {40, 30, 150, 70});
    EXPECT_EQ(driver->framebuffer(id).width, 150);
    EXPECT_EQ(driver->framebuffer(id).height, 70);
    present_whole(id, second_colour);
    events.clear();
    const Framebuffer expected = driver->framebuffer(id);
    EXPECT_TRUE(wait_for([&] { return shows(id, expected); }))
        << "waited for the picture at the window manager's size";
    take_events();
    EXPECT_EQ(find(EventType::exposed, id), -1) << "an expose that a present answered came";
    EXPECT_EQ(find(EventType::resized, id), -1) << "the window manager's own size came back";
}

// Events the host made for a surface before its destruction never come; those of others do.
TEST_P(Contract, DestroyingASurfaceDropsItsPendingEvents) {
    const SurfaceId gone = shown_frame();
    const SurfaceId stays = shown_frame({300, 30, 100, 60});
    events.clear();
    std::string why;
    ASSERT_TRUE(host->resize(gone, 130, 90));
    host->expose(gone, why); // where the host loses pixels
    // Taken one at a time up to the resize, so that the expose that comes with it is still
    // in the driver's queue when the surface goes.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    Event event;
    bool resized = false;
    while (!resized && Clock::now() < deadline) {
        if (driver->next_event(event, false))
            resized = event.type == EventType::resized && event.surface == gone;
        else
            usleep(2'000);
    }
    ASSERT_TRUE(resized) << "waited for the resize of the surface to go";
    driver->destroy_surface(gone);
    EventType marked = EventType::exposed;
    if (!host->mark(stays, marked, why))
        GTEST_SKIP() << why;
    EXPECT_TRUE(wait_for([&] { return find(marked, stays) >= 0; }))
        << "waited for the host's event for the surface that stays";
    take_events();
    for (const Event& event : events)
        EXPECT_NE(event.surface, gone) << "an event of type " << static_cast<int>(event.type)
                                       << " came for the destroyed surface";
    EXPECT_EQ(count(EventType::display_lost), 0);
    EXPECT_TRUE(driver->surface_rect(gone).empty());
}

// Keys typed at a surface that is then destroyed stay, of no surface, for the window manager
// to give to the window with the focus next.
TEST_P(Contract, KeysTypedAtADestroyedSurfaceStayOfNoSurface) {
    const SurfaceId gone = shown_frame();
    driver->set_focus(gone);
    ASSERT_TRUE(wait_for([&] { return host->has_keyboard(gone); }))
        << "waited for the keyboard to reach the surface";
    events.clear();
    std::string why;
    if (!host->type_key(why))
        GTEST_SKIP() << why;
    driver->destroy_surface(gone);
    EXPECT_TRUE(wait_for([&] {
        return find(EventType::key_down, no_surface) >= 0 &&
               find(EventType::key_up, no_surface) >= 0;
    })) << "waited for the key's press and release";
    for (const Event& event : events)
        EXPECT_NE(event.surface, gone) << "an event of type " << static_cast<int>(event.type)
                                       << " came for the destroyed surface";
    const int down = find(EventType::key_down, no_surface);
    ASSERT_GE(down, 0);
    EXPECT_EQ(events[static_cast<std::size_t>(down)].key, Key::enter);
    EXPECT_EQ(events[static_cast<std::size_t>(down)].surface, no_surface);
}

// display_lost comes once, nothing after it, and the driver's calls do nothing from then on,
// so that windows can still be taken down on the way out.
class ContractLoss : public Contract {
  protected:
    void check_loss(Host::Loss loss) {
        const SurfaceId id = shown_frame();
        const SurfaceId other = shown_frame({300, 30, 100, 60});
        events.clear();
        std::string why;
        if (!host->lose_display(id, loss, why))
            GTEST_SKIP() << why;
        ASSERT_TRUE(wait_for([&] { return count(EventType::display_lost) > 0; }))
            << "waited for display_lost";
        const Event lost =
            events[static_cast<std::size_t>(find(EventType::display_lost, no_surface))];
        EXPECT_FALSE(lost.detail.empty()) << "display_lost says why";
        if (loss == Host::Loss::behind_the_back) {
            // The host still makes events for the surface that is left.
            host->expose(other, why);
            host->resize(other, 90, 50);
        }
        present_whole(other, second_colour);
        driver->move_surface(other, {0, 0, 40, 40});
        driver->set_title(other, "after");
        driver->set_focus(other);
        driver->show_surface(other, false);
        driver->destroy_surface(other);
        driver->destroy_surface(id);
        const SurfaceId late = driver->create_surface({SurfaceKind::frame, "late", {0, 0, 20, 20}});
        driver->framebuffer(late);
        driver->present(late, {0, 0, 20, 20});
        driver->show_surface(late, true);
        take_events();
        EXPECT_EQ(count(EventType::display_lost), 1);
        EXPECT_EQ(events.back().type, EventType::display_lost)
            << "an event came after display_lost";
        Event event;
        EXPECT_FALSE(driver->next_event(event, false));
    }
};

TEST_P(ContractLoss, ASurfaceTakenBehindTheProgramsBack) {
    check_loss(Host::Loss::behind_the_back);
}

TEST_P(ContractLoss, TheConnectionEnding) {
    check_loss(Host::Loss::connection_ends);
}

// A change of the desktop's density: a density event for the shown surface, with the new
// value, which dots_per_inch then answers for every surface, and for new ones. (Wayland's
// density is one for all surfaces, reported for the window whose outputs changed.)
TEST_P(Contract, ADensityChangeComesAsADensityEventForEachSurface) {
    const SurfaceId first = shown_frame();
    const SurfaceId second = create(SurfaceKind::dialog, {300, 30, 60, 40});
    events.clear();
    std::string why;
    if (!host->set_density(192, why))
        GTEST_SKIP() << why;
    EXPECT_TRUE(wait_for([&] {
        const int at = find(EventType::density, first);
        return at >= 0 && events[static_cast<std::size_t>(at)].dpi == 192;
    })) << "waited for a density event of 192 for the shown surface";
    for (const Event& event : events)
        if (event.type == EventType::density) {
            EXPECT_EQ(event.dpi, 192);
        }
    EXPECT_EQ(driver->dots_per_inch(first), 192);
    EXPECT_EQ(driver->dots_per_inch(second), 192);
    EXPECT_EQ(driver->dots_per_inch(no_surface), 192);
    ASSERT_TRUE(host->set_density(plain_dpi, why));
    events.clear();
    EXPECT_TRUE(wait_for([&] {
        const int at = find(EventType::density, first);
        return at >= 0 && events[static_cast<std::size_t>(at)].dpi == plain_dpi;
    })) << "waited for the density to come back to plain";
}

// The keyboard going to another program: `deactivated`; back to a surface: `activated`.
TEST_P(Contract, TheKeyboardLeavingAndComingBackComesAsDeactivatedThenActivated) {
    const SurfaceId id = shown_frame();
    driver->set_focus(id);
    ASSERT_TRUE(wait_for([&] { return host->has_keyboard(id); }))
        << "waited for the keyboard to reach the surface";
    events.clear();
    std::string why;
    if (!host->take_keyboard(why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(wait_for([&] { return find(EventType::deactivated, no_surface) >= 0; }))
        << "waited for deactivated";
    ASSERT_TRUE(host->give_keyboard_back(id));
    const std::size_t after = static_cast<std::size_t>(find(EventType::deactivated, no_surface));
    EXPECT_TRUE(wait_for([&] { return find(EventType::activated, no_surface, after) >= 0; }))
        << "waited for activated";
    EXPECT_EQ(count(EventType::deactivated), 1);
    EXPECT_EQ(count(EventType::activated), 1);
}

std::string host_name(const ::testing::TestParamInfo<HostKind>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Drivers, Contract, ::testing::ValuesIn(hosts), host_name);
INSTANTIATE_TEST_SUITE_P(Drivers, ContractLoss, ::testing::ValuesIn(hosts), host_name);

} // namespace
} // namespace pm::driver

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A compositor that has ended must not end the test with it.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 1)
        pm::driver::compositor_path = argv[argc - 1];
    return RUN_ALL_TESTS();
}
