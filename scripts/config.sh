# The build configurations, read by the scripts that build (sourced, not
# run). MORVETIN_CONFIG chooses one:
#   release (default)  g++, optimised with debug information: what a user runs   build/
#   debug              g++, unoptimised                                          build-debug/
#   clang              clang++, optimised with debug information                 build-clang/
#   sanitize           clang++, unoptimised, AddressSanitizer and
#                      UndefinedBehaviorSanitizer (scripts/sanitize)              build-sanitize/
#   fuzz               clang++, optimised, the libFuzzer targets (scripts/fuzz)   build-fuzz/
# MORVETIN_BUILD names another folder. Sets config, compiler, build_type,
# options (further CMake settings), setup_groups (what scripts/setup installs
# for it) and build (the folder).
config=${MORVETIN_CONFIG:-release}
options=
case "$config" in
  release) compiler=g++ build_type=RelWithDebInfo folder=build setup_groups= ;;
  debug) compiler=g++ build_type=Debug folder=build-debug setup_groups= ;;
  clang) compiler=clang++ build_type=RelWithDebInfo folder=build-clang setup_groups=clang ;;
  sanitize)
    compiler=clang++ build_type=Debug folder=build-sanitize setup_groups=clang options=-DMORVETIN_SANITIZE=ON
    ;;
  fuzz) compiler=clang++ build_type=RelWithDebInfo folder=build-fuzz setup_groups=clang options=-DMORVETIN_FUZZ=ON ;;
  *)
    echo "unknown configuration '$config' (release, debug, clang, sanitize or fuzz)" >&2
    exit 2
    ;;
esac
build=${MORVETIN_BUILD:-$folder}

# Tests run two to a core: most of the suite's time is spent waiting on
# simulated lines, timers and child programs, not computing.
test_jobs() { echo $(($(nproc) * 2)); }
