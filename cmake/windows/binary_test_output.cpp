// Compiled into every test program of the Windows build: its standard output and error in
// binary mode, so that what it prints (the list of its tests that CTest reads, among others)
// has the line feeds it wrote, not CR LF.
#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace {

const bool binary_output = [] {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
}();

} // namespace
