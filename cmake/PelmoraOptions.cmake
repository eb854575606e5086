option(PELMORA_WERROR "Treat compiler warnings as errors" ON)
option(PELMORA_BUILD_TESTS "Build the test suite" ON)
option(PELMORA_BUILD_BENCH "Build the benchmarks" ON)
option(PELMORA_BUILD_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
option(PELMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(PELMORA_GUIDE_URL "file://${CMAKE_SOURCE_DIR}/docs/user-guide.md"
    CACHE STRING "Address the About box's link opens")

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

if(PELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
