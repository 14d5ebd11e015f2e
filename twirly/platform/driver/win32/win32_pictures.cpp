// Pictures: the framebuffer's rows go to the window as a top-down 32-bit DIB, whose pixels
// are the framebuffer's own 0x00RRGGBB.
#include "driver/win32/win32_state.h"

namespace pm::driver::win32 {

void Win32Driver::put(Surface& surface, const Rect& part) {
    const Framebuffer& framebuffer = surface.framebuffer;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = framebuffer.width;
    // Only the part's rows, top-down, so that the source rectangle reads the same whichever
    // corner Windows counts the rows from.
    info.bmiHeader.biHeight = -part.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const std::uint32_t* rows =
        framebuffer.pixels.data() + static_cast<std::size_t>(part.y) * framebuffer.width;
    HDC dc = GetDC(surface.window);
    if (!dc)
        return;
    SetDIBitsToDevice(dc, part.x, part.y, static_cast<DWORD>(part.width),
                      static_cast<DWORD>(part.height), part.x, 0, 0, static_cast<UINT>(part.height),
                      rows, &info, DIB_RGB_COLORS);
    ReleaseDC(surface.window, dc);
    // What Windows had marked for repainting there is answered by this picture.
    const RECT done{part.x, part.y, part.x + part.width, part.y + part.height};
    ValidateRect(surface.window, &done);
    surface.presented = true;
}

} // namespace pm::driver::win32
