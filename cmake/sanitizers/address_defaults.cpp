// Options and suppressions of AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer,
// built into each test executable and fuzz target of a NUBO_SANITIZE=address,undefined build.
// The environment (ASAN_OPTIONS and so on) still overrides them.

#ifdef NUBO_SYMBOLIZER
#define NUBO_SYMBOLIZER_OPTION ":external_symbolizer_path=" NUBO_SYMBOLIZER
#else
#define NUBO_SYMBOLIZER_OPTION ""
#endif

extern "C" {

const char* __asan_default_options() {
  // Stop at the first report with a non-zero exit, so the test fails.
  return "halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:"
         "check_initialization_order=1:detect_leaks=1" NUBO_SYMBOLIZER_OPTION;
}

const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1" NUBO_SYMBOLIZER_OPTION;
}

}
