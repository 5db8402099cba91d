# The build configurations, read by the scripts that build (sourced, not
# run). MORVETIN_CONFIG chooses one:
#   release (default)  g++, optimised with debug information: what a user runs   build/
#   debug              g++, unoptimised                                          build-debug/
#   clang              clang++, optimised with debug information                 build-clang/
# MORVETIN_BUILD names another folder. Sets config, compiler, build_type,
# setup_groups (what scripts/setup installs for it) and build (the folder).
config=${MORVETIN_CONFIG:-release}
case "$config" in
  release) compiler=g++ build_type=RelWithDebInfo folder=build setup_groups= ;;
  debug) compiler=g++ build_type=Debug folder=build-debug setup_groups= ;;
  clang) compiler=clang++ build_type=RelWithDebInfo folder=build-clang setup_groups=clang ;;
  *)
    echo "unknown configuration '$config' (release, debug or clang)" >&2
    exit 2
    ;;
esac
build=${MORVETIN_BUILD:-$folder}
