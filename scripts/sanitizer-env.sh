# The run-time settings of AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer for every
# sanitized run (scripts/sanitize.sh, scripts/soak.sh, scripts/fuzz.sh); sourced. Settings already in the
# environment are kept, so a caller can choose its own.
#
# An aborting process leaves no core file; the first report of any kind ends the process with a failure;
# leaks fail the process that has them. Leaks that system libraries keep for the life of the process are
# not the project's (tests/reliability/lsan.supp says which).
sanitizer_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:disable_coredump=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$sanitizer_top/tests/reliability/lsan.supp:print_suppressions=0}
unset sanitizer_top
