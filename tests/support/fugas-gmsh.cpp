// The leak checker's suppressions for the field tests: gmsh and its OpenCASCADE kernel keep
// allocations of a meshing session past gmsh::finalize (their own, from frames of those
// libraries), which the sanitizer build would otherwise report at every test's exit. The
// checker calls this function when it starts; other builds never do.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgmsh.so\n"
           "leak:libTKernel.so\n"
           "leak:libTKG2d.so\n"
           "leak:libTKG3d.so\n";
}

// Nor is the tally of what was suppressed printed: a whole run's standard error stays its own.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
