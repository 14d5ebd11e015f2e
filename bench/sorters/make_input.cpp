// Writes benchmark input for the sorters to standard output:
//   make_input text LINES     lines of 1 to 79 printable bytes
//   make_input numbers LINES  numbers from -40000 to 40000
//   make_input short LINES    a plain list of numbers of one to six digits, as seq or a random
//                             generator writes them: no empty lines, so every cycle has 25
//   make_input signed LINES   a plain list of numbers from -40000 to 40000, so that many wrap
//                             modulo 65536; every cycle has 25
//   make_input long BYTES     one line of BYTES letters
// Entries come in groups of 1 to 25; a group of fewer than 25 ends with an empty line, so that
// every group is one cycle of the dialogue. LINES counts the empty lines too.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

int usage() {
    std::fputs("usage: make_input text|numbers|short|signed LINES | make_input long BYTES\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return usage();
    }
    const std::string mode = argv[1];
    const long long count = std::atoll(argv[2]);
    static char block[1 << 16];
    std::setvbuf(stdout, nullptr, _IOFBF, sizeof block);
    if (mode == "long") {
        std::memset(block, 'a', sizeof block);
        for (long long left = count; left > 0; left -= static_cast<long long>(sizeof block)) {
            std::fwrite(block, 1, left < static_cast<long long>(sizeof block) ? left : sizeof block,
                        stdout);
        }
        std::fputs("\n", stdout);
        return 0;
    }
    if (mode != "text" && mode != "numbers" && mode != "short" && mode != "signed") {
        return usage();
    }
    std::mt19937 random(20261222);
    if (mode == "short") {
        std::uniform_int_distribution<int> digits(1, 6);
        constexpr int lowest[] = {0, 0, 10, 100, 1000, 10000, 100000};
        constexpr int highest[] = {0, 9, 99, 999, 9999, 99999, 999999};
        for (long long k = 0; k < count; ++k) {
            const int d = digits(random);
            std::fprintf(stdout, "%d\n",
                         std::uniform_int_distribution<int>(lowest[d], highest[d])(random));
        }
        return 0;
    }
    std::uniform_int_distribution<int> number(-40000, 40000);
    if (mode == "signed") {
        for (long long k = 0; k < count; ++k) {
            std::fprintf(stdout, "%d\n", number(random));
        }
        return 0;
    }
    std::uniform_int_distribution<int> group_size(1, 25);
    std::uniform_int_distribution<int> text_length(1, 79);
    std::uniform_int_distribution<int> printable(0x20, 0x7e);
    long long written = 0;
    char line[96];
    while (written < count) {
        const int size = group_size(random);
        for (int k = 0; k < size && written < count; ++k, ++written) {
            if (mode == "text") {
                const int length = text_length(random);
                for (int c = 0; c < length; ++c) {
                    line[c] = static_cast<char>(printable(random));
                }
                line[length] = '\n';
                std::fwrite(line, 1, static_cast<std::size_t>(length) + 1, stdout);
            } else {
                std::fprintf(stdout, "%d\n", number(random));
            }
        }
        if (size < 25 && written < count) {
            std::fputs("\n", stdout);
            ++written;
        }
    }
    return 0;
}
