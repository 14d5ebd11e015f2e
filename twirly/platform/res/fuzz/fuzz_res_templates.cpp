// Feeds arbitrary bytes to both template readers.
#include <cstddef>
#include <cstdint>

#include "res/resources.h"

// Results are ignored because rejecting the input is a normal outcome; libFuzzer learns of trouble
// through a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    pm::res::MenuTemplate menu;
    pm::res::read_menu(bytes, menu, error);
    pm::res::DialogTemplate dialog;
    pm::res::read_dialog(bytes, dialog, error);
    return 0;
}
