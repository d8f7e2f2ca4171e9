// Options and suppressions of ThreadSanitizer, built into each test executable of a
// NUBO_SANITIZE=thread build. The environment (TSAN_OPTIONS) still overrides them.

extern "C" {

const char* __tsan_default_options() {
  // Stop at the first report with a non-zero exit, so the test fails.
  return "halt_on_error=1:second_deadlock_stack=1";
}

// Only a library we do not build ourselves and so cannot instrument: GLib guards a main context
// with its own futex-based GMutex, which ThreadSanitizer does not see, so a source attached from
// a worker thread (MainThreadQueue::post) and the main loop's own bookkeeping look like a race
// inside g_source_attach and g_main_context_iteration.
const char* __tsan_default_suppressions() {
  return "race:libglib-2.0.so\n";
}

}
