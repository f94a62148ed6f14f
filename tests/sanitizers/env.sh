# Sourced by scripts/test and scripts/fuzz: how the sanitizer runtimes behave in our runs.
# Qt and the other system libraries are not instrumented; what they trip is suppressed by
# name in the files beside this one, never our own code.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Stop at the first error; leaks are checked (LeakSanitizer) with the suppressions of lsan.supp.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=0"
# use_tls=0: LLVM 14's LeakSanitizer crashes reading the dynamic thread-local storage of
# Debian 12's glibc ("Tracer caught signal 11"); thread-local roots are not scanned, so the
# few library blocks only such storage points to are suppressed in lsan.supp.
export LSAN_OPTIONS="use_tls=0:suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tsan.supp:report_signal_unsafe=0"
