// Linked into every program of the sanitizer build only. The GL driver that Mesa's EGL and GLX
// front ends load keeps allocations for the life of the process, and unloads itself before
// LeakSanitizer looks: its frames then have no module name, so no suppression can name the driver
// and its memory is reported as leaked. Keeping every loaded library mapped until exit leaves
// that memory reachable from the driver's own globals and its frames named in any report
// (tests/lsan-gl-driver.supp). A program never needs the mapping back before it exits.
extern "C" int dlclose(void*) { return 0; }
