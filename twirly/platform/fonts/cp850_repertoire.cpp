// Writes every character of code page 850 as a U+XXXX line: the list the built-in font is cut
// to, taken from the one code page table so that the font can never lack a character that a
// resource text or a key can carry.
#include <cstdio>

#include "codepage850.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cp850_repertoire OUTPUT\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    for (int byte = 0; byte < 256; ++byte)
        std::fprintf(
            out, "U+%04X\n",
            static_cast<unsigned>(pm::codepage::to_unicode(static_cast<std::uint8_t>(byte))));
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
