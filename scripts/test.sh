#!/usr/bin/env bash
# Installs, builds everything in Release and runs every test (window tests under Xvfb): through
# CTest (each case in its own process) and each test program whole (one process, so one test's
# leftovers cannot hide). Then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the tests of the audio thread, jobs and host calls built with
# ThreadSanitizer. Prints how long each part took.
#
#   bash scripts/test.sh                      everything (what CI runs)
#   LARK_SANITIZERS=0 bash scripts/test.sh    only the release build and its tests
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=$(nproc)
# Sanitized test processes run several times slower and some tests wait on real time: half as many
# at once keeps them from starving each other.
sanitized_jobs=$(( jobs > 1 ? jobs / 2 : 1 ))
xvfb=(xvfb-run -a -s "-screen 0 1600x1000x24")

# Tests whose code runs on more than one thread: the audio callback and the preview's read-ahead,
# jobs (also those the table, the attribute panel, the missing-files window, the managers and the
# library scan start), state calls from host threads, and everything that goes through the host
# interface. New suites of that kind belong here (a name starting with Host or Preview, or ending
# in Job(s), is picked up by itself).
threaded_tests='^(Host[A-Za-z]*|Preview[A-Za-z]*|[A-Za-z]*Jobs?|JobsOverEditor|MissingFiles|MissingFilesWindow|TableActions|AttributePanel|StateChunk|AttributesManager|ExtensionsManager|SettingsMenu|Preferences)\.'
# The host safety tests preload a watch into a child process; they run in the other two builds.
# The seeded mutation pass over audio files is there for memory faults (the release and the
# address-sanitizer runs); under the thread sanitizer it would take many minutes.
not_threaded_tests='^(HostSafety\.|PreviewHostileFiles\.SeededMutants)'

# Wall time of each part, and the processor time its commands used (the same on a busy machine).
timings=()
step_start=0
step_cpu_start=0
step_name=start
ticks_per_second=$(getconf CLK_TCK)
# User and system time of the finished commands this script waited for (and of theirs).
cpu_seconds() {
    local stat
    read -r stat < /proc/$$/stat
    stat=${stat##*) }   # the fields after the command name
    set -- $stat
    echo $(( (${14} + ${15}) / ticks_per_second ))
}
minutes() { printf '%3dm%02ds' $(($1 / 60)) $(($1 % 60)); }
step() {
    step_name=$1
    step_start=$SECONDS
    step_cpu_start=$(cpu_seconds)
    printf '\n==== %s\n' "$step_name"
}
step_done() {
    local took=$((SECONDS - step_start)) cpu=$(( $(cpu_seconds) - step_cpu_start ))
    timings+=("$(printf '%-38s %s   (cpu %s)' "$step_name" "$(minutes $took)" "$(minutes $cpu)")")
}
print_timings() {
    printf '\n==== Timings (wall, and processor time of the commands)\n'
    printf '%s\n' "${timings[@]}"
    printf '%-38s %s   (cpu %s)\n' "total" "$(minutes $SECONDS)" "$(minutes "$(cpu_seconds)")"
}
on_exit() {
    local status=$?
    if [ $status -ne 0 ]; then
        step_done
        timings[-1]+="  FAILED"
        printf '\n==== FAILED in: %s\n' "${step_name:-start}"
        print_timings
    fi
}
trap on_exit EXIT

# Each test program in one process; the headless one without any display, as under CTest.
run_whole() {
    local program
    for program in "$1"/tests/lark_*_tests; do
        printf -- '-- %s (whole)\n' "$(basename "$program")"
        if [ "$(basename "$program")" = lark_headless_tests ]; then
            env -u DISPLAY "$program" --gtest_brief=1
        else
            "${xvfb[@]}" "$program" --gtest_brief=1
        fi
    done
}

step "install packages"
bash scripts/install-deps.sh
step_done

# Each configure names the options it needs: scripts/run.sh configures build/ without the tests,
# and a folder keeps the values it was last configured with.
step "release build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLARK_BUILD_TESTS=ON -DLARK_SANITIZE=
cmake --build build -j"$jobs"
step_done

step "release tests (ctest)"
(cd build && "${xvfb[@]}" ctest --output-on-failure -j"$jobs" --timeout 600)
step_done

step "release tests (each program whole)"
run_whole build
step_done

if [ "${LARK_SANITIZERS:-1}" = 0 ]; then
    print_timings
    exit 0
fi

supp="$root/tests/sanitizers"

step "asan+ubsan build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLARK_BUILD_TESTS=ON -DLARK_SANITIZE=address,undefined
cmake --build build-asan -j"$jobs" --target lark_tests
step_done

step "asan+ubsan tests (ctest)"
(
    cd build-asan
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
    "${xvfb[@]}" ctest --output-on-failure -j"$sanitized_jobs" --timeout 900
)
step_done

step "tsan build"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLARK_BUILD_TESTS=ON -DLARK_SANITIZE=thread
cmake --build build-tsan -j"$jobs" --target lark_tests
step_done

step "tsan tests (ctest, threaded tests)"
(
    cd build-tsan
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
    "${xvfb[@]}" ctest --output-on-failure -j"$sanitized_jobs" --timeout 900 -R "$threaded_tests" -E "$not_threaded_tests"
)
step_done

print_timings
