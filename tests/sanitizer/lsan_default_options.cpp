// The fuzz programs read the project's LeakSanitizer suppressions without being told: a leak in
// another library's start-up would otherwise stop a fuzz run at its first inputs.
// LSAN_OPTIONS, when set, is read after these and wins.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" VDR_LSAN_SUPPRESSIONS;
}
