// stamp_exec FILE COMMAND [ARGS...]: writes "exec <CLOCK_MONOTONIC ns>" to FILE and, in the
// same process, executes COMMAND; the start of the measured start-up, on the same clock as
// the programs' "first-present" line.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: stamp_exec FILE COMMAND [ARGS...]\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "stamp_exec: %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(out, "exec %lld\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fclose(out);
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "stamp_exec: %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
