# Read by ctest in the Windows build folder: the tests the build machine's build registered.
subdirs(host-tools)
