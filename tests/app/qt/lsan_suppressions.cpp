// Fontconfig keeps a cache for the life of the process that LeakSanitizer reports at exit; it
// is the font library's, not ours. Read by LeakSanitizer in sanitizer builds, unused otherwise.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
