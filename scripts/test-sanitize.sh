#!/usr/bin/env bash
# Builds the tool and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of their own and runs the whole suite under them, leak check on. Any finding fails
# the test that met it. Run after scripts/test.sh (which installs the dependencies).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${SANITIZE_BUILD_DIR:-build-sanitize}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRFTOOL_WERROR=$werror \
  -DRFTOOL_SANITIZE=address,undefined -DRFTOOL_BUILD_BENCHMARKS=OFF "${launcher[@]}"
cmake --build "$build_dir" --parallel "$(nproc)"

supp="$PWD/tests/sanitizer/lsan.supp"
# Full unwinding on malloc: Qt has no frame pointers, and the suppressions match frames
# inside its plugins.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS=suppressions=$supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$build_dir"
# Each test runs once: a failure that shows only under the slower instrumented code is a
# finding too, not something a second run may hide.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
