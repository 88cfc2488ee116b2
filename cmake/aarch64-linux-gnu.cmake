# Cross build for 64-bit ARM Linux (arm64) on an x86-64 Debian machine, with Debian's cross
# compiler and the arm64 multiarch libraries (scripts/packages/arm64.txt):
#
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# The built test programs run under qemu's user-mode emulator, so ctest runs them as it does
# natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUELLMAR_TARGET_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${QUELLMAR_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUELLMAR_TARGET_TRIPLET}-g++)
set(CMAKE_STRIP ${QUELLMAR_TARGET_TRIPLET}-strip CACHE FILEPATH "")
set(CMAKE_NM ${QUELLMAR_TARGET_TRIPLET}-nm CACHE FILEPATH "")
set(CMAKE_LIBRARY_ARCHITECTURE ${QUELLMAR_TARGET_TRIPLET})

# GCC fuses multiplies and adds into FMA instructions by default on arm64 (x86-64's baseline has
# none to fuse into), which changes the rounding. The project's DSP targets say
# -ffp-contract=off themselves; here it also covers every other file of the build, the test
# programs' own reference arithmetic included.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

# The cross compiler already searches the multiarch folders (/usr/include/aarch64-linux-gnu,
# /usr/lib/aarch64-linux-gnu); CMake's own searches find the arm64 libraries there too. pkg-config
# must read the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QUELLMAR_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The framework's CMake package is an x86-64 package: it sits in the build machine's multiarch
# folder and names its x86-64 helper `juceaide`, which the build runs as it is.
if(NOT JUCE_DIR)
    file(GLOB quellmar_juce_dirs /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake/JUCE-*)
    list(GET quellmar_juce_dirs 0 quellmar_juce_dir)
    set(JUCE_DIR ${quellmar_juce_dir} CACHE PATH "The framework's CMake package")
endif()

# Programs built here run under qemu: CMake runs test discovery and ctest runs the tests through
# it. The loader and C/C++ runtime come from the cross toolchain's folder; qemu falls back to the
# real root for the multiarch libraries (libsndfile, X11).
find_program(QUELLMAR_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR}-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUELLMAR_QEMU} -L /usr/${QUELLMAR_TARGET_TRIPLET})
