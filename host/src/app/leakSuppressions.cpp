// fontconfig keeps its caches until the process ends, which LeakSanitizer would report for
// every export that draws text.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
