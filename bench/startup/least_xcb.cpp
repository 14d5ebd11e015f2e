// The yardstick for start-up on X11: the least an xcb client does to show one window filled with
// one colour: connect, create the window, map it, put one picture into it. The map comes before
// the picture because a picture put into a window that is not mapped is lost (the window keeps
// no contents of its own); without a window manager the map takes effect at once, so both are
// sent together. The picture is one request (xcb takes BIG-REQUESTS for it), so that its first
// drawing at the server is the whole window. It puts the picture again on every expose and
// runs until SIGTERM or the loss of the display. It uses nothing of the C++ library, so that it
// loads no more than libc and libxcb with its own.
//
//   startup_least_xcb [WIDTH HEIGHT]     (640 by 501 without them: twirly's frame at 96 dpi)
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

struct Free {
    void operator()(void* memory) const { std::free(memory); }
};

} // namespace

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 640;
    const int height = argc > 2 ? std::atoi(argv[2]) : 501;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "least_xcb: the size must be two positive numbers\n");
        return 2;
    }
    std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "least_xcb: cannot open the display\n");
        return 1;
    }
    xcb_prefetch_maximum_request_length(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t attributes[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, attributes);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_map_window(c, window);

    const std::size_t count = static_cast<std::size_t>(width) * height;
    const std::unique_ptr<std::uint32_t[], Free> pixels(
        static_cast<std::uint32_t*>(std::malloc(count * sizeof(std::uint32_t))));
    if (!pixels) {
        std::fprintf(stderr, "least_xcb: no memory for the picture\n");
        return 1;
    }
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = 0xCCCCCC;
    const auto put = [&] {
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, width, height, 0, 0, 0,
                      screen->root_depth, count * sizeof(std::uint32_t),
                      reinterpret_cast<const std::uint8_t*>(pixels.get()));
        xcb_flush(c);
    };
    put();
    while (true) {
        std::unique_ptr<xcb_generic_event_t, Free> event(xcb_wait_for_event(c));
        if (!event)
            break;
        if ((event->response_type & 0x7f) == XCB_EXPOSE &&
            reinterpret_cast<const xcb_expose_event_t*>(event.get())->count == 0)
            put();
    }
    return 0;
}
