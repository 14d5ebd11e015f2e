// Defines PRESENTPROC, which returns its argument unchanged, beside a main that just succeeds.
extern "C" long PRESENTPROC(long message) {
    return message;
}

int main() {
    return 0;
}
