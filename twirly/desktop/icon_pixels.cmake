# cmake -DRGBA=icon.rgba -DSIZE=64 -DOUT=icon.cpp -P icon_pixels.cmake
#
# Turns the raw RGBA bytes of a square picture into a source that registers them as the
# program's icon at static initialisation, so that the program carries its icon in itself.
file(READ ${RGBA} bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR expected "${SIZE} * ${SIZE} * 8")
if(NOT hex_length EQUAL expected)
  message(FATAL_ERROR "${RGBA}: ${hex_length} hex digits, not a ${SIZE}x${SIZE} RGBA picture")
endif()
# Each pixel r g b a becomes 0xAARRGGBB, eight to a line.
string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\1\\2\\3u," words "${bytes}")
string(REPEAT "0x[0-9a-f]+u," 8 eight_words)
string(REGEX REPLACE "(${eight_words})" "\\1\n    " words "${words}")
file(WRITE ${OUT}.tmp
"// Generated from ${RGBA} by icon_pixels.cmake.
#include \"driver/program_icon.h\"

namespace {

const std::uint32_t pixels[] = {
    ${words}
};

[[maybe_unused]] const bool registered = [] {
    pm::driver::register_program_icon({${SIZE}, pixels});
    return true;
}();

} // namespace
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
