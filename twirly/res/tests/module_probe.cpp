// Stands in for the twirly executable: defines the procedures twirly.def exports.
extern "C" {
long ABOUTDLGPROC(long message) {
    return message + 1;
}
long CLIENTWNDPROC(long message) {
    return message + 2;
}
long NUMINCDLGPROC(long message) {
    return message + 3;
}
long NOT_EXPORTED(long message) {
    return message + 4;
}
}

int main(int argc, char**) {
    return static_cast<int>(ABOUTDLGPROC(argc) + CLIENTWNDPROC(0) + NUMINCDLGPROC(0) +
                            NOT_EXPORTED(0)) == argc + 10
               ? 0
               : 1;
}
