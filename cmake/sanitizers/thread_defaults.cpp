// Options and suppressions of ThreadSanitizer, built into each test executable of a
// NUBO_SANITIZE=thread build. The environment (TSAN_OPTIONS) still overrides them.

extern "C" {

const char* __tsan_default_options() {
  // Stop at the first report with a non-zero exit, so the test fails.
  return "halt_on_error=1:second_deadlock_stack=1";
}

}
