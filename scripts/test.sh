#!/usr/bin/env bash
# Installs, builds everything in Release and runs every test (window tests under Xvfb): through
# CTest (each case in its own process) and each test program whole (one process, so one test's
# leftovers cannot hide). Then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the tests of the audio thread, jobs and host calls built with
# ThreadSanitizer. Prints how long each part took.
#
# The tests mostly wait (for X servers, windows, jobs), so the next sanitizer build runs beside
# them at the lowest priority, and the test programs whole run side by side.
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
# address-sanitizer runs); under the thread sanitizer it would take many minutes. The test of the
# passed keys after an edit's overlay runs in the other two builds: it needs the overlay to end
# before the host takes the focus, which the thread sanitizer's slowdown turns around.
not_threaded_tests='^(HostSafety\.|PreviewHostileFiles\.SeededMutants|HostKeysAsArdour\.AfterTheOverlayOfAnEditOfManyRows)'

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
    if [ -n "${build_pid:-}" ]; then kill -- -"$build_pid" 2>/dev/null || true; fi
    if [ $status -ne 0 ]; then
        step_done
        timings[-1]+="  FAILED"
        printf '\n==== FAILED in: %s\n' "${step_name:-start}"
        print_timings
    fi
}
trap on_exit EXIT

# Each test program in one process, all of them side by side, each window program on an X server
# of its own; the headless one without any display, as under CTest. Each one's output is printed
# whole once it has ended.
run_whole() {
    local program name failed=0 logs
    local -A pids=()
    logs=$(mktemp -d)
    for program in "$1"/tests/lark_*_tests; do
        name=$(basename "$program")
        if [ "$name" = lark_headless_tests ]; then
            env -u DISPLAY "$program" --gtest_brief=1 >"$logs/$name" 2>&1 &
        else
            tests/support/own-display.sh "$program" --gtest_brief=1 >"$logs/$name" 2>&1 &
        fi
        pids[$name]=$!
    done
    for name in "${!pids[@]}"; do
        if wait "${pids[$name]}"; then
            printf -- '-- %s (whole): passed\n' "$name"
        else
            printf -- '-- %s (whole): FAILED\n' "$name"
            failed=1
        fi
        cat "$logs/$name"
    done
    rm -rf "$logs"
    return $failed
}

# A sanitizer build in the background at the lowest priority, beside tests that mostly wait;
# build_wait prints its output and fails where it failed.
build_pid=
build_log=
build_start() {
    local folder=$1 sanitize=$2
    build_log=$(mktemp)
    # A session of its own, so that a failed run stops the whole build with it.
    setsid bash -c 'cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLARK_BUILD_TESTS=ON -DLARK_SANITIZE="$2" &&
                    nice -n 19 cmake --build "$1" -j"$3" --target lark_tests' _ "$folder" "$sanitize" "$jobs" >"$build_log" 2>&1 &
    build_pid=$!
}
build_wait() {
    local status=0
    wait "$build_pid" || status=$?
    build_pid=
    tail -n 20 "$build_log"
    rm -f "$build_log"
    return $status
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

sanitizers=${LARK_SANITIZERS:-1}
[ "$sanitizers" = 0 ] || build_start build-asan address,undefined

step "release tests (ctest)"
(cd build && "${xvfb[@]}" ctest --output-on-failure -j"$jobs" --timeout 600)
step_done

step "release tests (each program whole)"
run_whole build
step_done

if [ "$sanitizers" = 0 ]; then
    print_timings
    exit 0
fi

supp="$root/tests/sanitizers"

step "asan+ubsan build (rest)"
build_wait
step_done

build_start build-tsan thread

step "asan+ubsan tests (ctest)"
(
    cd build-asan
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
    "${xvfb[@]}" ctest --output-on-failure -j"$sanitized_jobs" --timeout 900
)
step_done

step "tsan build (rest)"
build_wait
step_done

step "tsan tests (ctest, threaded tests)"
(
    cd build-tsan
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
    # Its slowdown makes a few host tests' timing (a key passed right after a focus change) miss at
    # times; a case that fails is run once more, and its failure is printed either way.
    "${xvfb[@]}" ctest --output-on-failure -j"$sanitized_jobs" --timeout 900 --repeat until-pass:2 -R "$threaded_tests" -E "$not_threaded_tests"
)
step_done

print_timings
