# Benchmarks are their own target so the test build stays fast.

# The native-host column (benchmarks/native): LV2 plug-ins driven through lilv alone, no framework.
# Small, so it can be built in any build folder on request: --target QuellmarNativeLv2Benchmarks.
find_package(benchmark QUIET)
pkg_check_modules(QUELLMAR_BENCH_LILV QUIET IMPORTED_TARGET lilv-0)
if(benchmark_FOUND AND QUELLMAR_BENCH_LILV_FOUND)
    add_executable(QuellmarNativeLv2Benchmarks EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/benchmarks/native/NativeLv2Benchmarks.cpp)
    target_include_directories(QuellmarNativeLv2Benchmarks PRIVATE ${CMAKE_SOURCE_DIR}/benchmarks)
    target_compile_definitions(QuellmarNativeLv2Benchmarks PRIVATE QUELLMAR_LV2_BUNDLE_PATH="${QUELLMAR_LV2_BUNDLE}")
    target_compile_options(QuellmarNativeLv2Benchmarks PRIVATE ${QUELLMAR_DSP_OPTIONS})
    target_link_libraries(QuellmarNativeLv2Benchmarks PRIVATE benchmark::benchmark PkgConfig::QUELLMAR_BENCH_LILV PkgConfig::QUELLMAR_LV2_HEADERS)
    add_dependencies(QuellmarNativeLv2Benchmarks Quellmar_LV2)
endif()

option(QUELLMAR_BUILD_BENCHMARKS "Build the Google Benchmark suite" OFF)
if(NOT QUELLMAR_BUILD_BENCHMARKS)
    return()
endif()
find_package(benchmark REQUIRED)

# The benchmark program hosts LV2 and VST3 plug-ins (the peers and our own builds), which the
# plug-in's shared code is configured without. So it compiles the plug-in's sources again with
# its own copy of the framework, configured for hosting; the code under test is the same.
file(GLOB QUELLMAR_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/benchmarks/*.cpp)

juce_add_console_app(QuellmarBenchmarks PRODUCT_NAME "QuellmarBenchmarks")
# The CLAP build is hosted by the tests' own small CLAP host: the framework hosts no CLAP.
target_sources(QuellmarBenchmarks PRIVATE ${QUELLMAR_BENCH_SOURCES} ${QUELLMAR_SOURCES}
    ${CMAKE_SOURCE_DIR}/tests/clap/ClapHost.cpp)
target_include_directories(QuellmarBenchmarks PRIVATE ${CMAKE_SOURCE_DIR}/Source ${CMAKE_SOURCE_DIR}/benchmarks
    ${CMAKE_SOURCE_DIR}/tests/clap ${QUELLMAR_CLAP_INCLUDE_DIR})
target_compile_definitions(QuellmarBenchmarks PRIVATE
    JUCE_PLUGINHOST_LV2=1
    JUCE_PLUGINHOST_VST3=1
    ${QUELLMAR_JUCE_DEFINITIONS}
    # Where this build puts the plug-in bundles the benchmarks host.
    QUELLMAR_ARTEFACTS_DIR="${CMAKE_BINARY_DIR}/Quellmar_artefacts/$<CONFIG>")
target_link_libraries(QuellmarBenchmarks PRIVATE
    QuellmarBinaryData
    juce::juce_audio_utils
    juce::juce_recommended_config_flags
    benchmark::benchmark)
# The same arithmetic rules as the plug-in build.
target_compile_options(QuellmarBenchmarks PRIVATE ${QUELLMAR_DSP_OPTIONS})
# Our bundles must exist before they can be hosted.
add_dependencies(QuellmarBenchmarks Quellmar_VST3 Quellmar_LV2 Quellmar_CLAP)

# The `clap-run` column in a program of its own: our CLAP host and the benchmark library, no
# framework, so it builds in seconds and can compare two CLAP files (QUELLMAR_BENCH_CLAP).
add_executable(QuellmarClapRunBenchmarks
    ${CMAKE_SOURCE_DIR}/benchmarks/clap-run/main.cpp
    ${CMAKE_SOURCE_DIR}/benchmarks/ClapRunBenchmarks.cpp
    ${CMAKE_SOURCE_DIR}/tests/clap/ClapHost.cpp)
target_include_directories(QuellmarClapRunBenchmarks PRIVATE ${CMAKE_SOURCE_DIR}/benchmarks
    ${CMAKE_SOURCE_DIR}/tests/clap ${QUELLMAR_CLAP_INCLUDE_DIR})
target_compile_definitions(QuellmarClapRunBenchmarks PRIVATE
    QUELLMAR_ARTEFACTS_DIR="${CMAKE_BINARY_DIR}/Quellmar_artefacts/$<CONFIG>")
target_link_libraries(QuellmarClapRunBenchmarks PRIVATE benchmark::benchmark ${CMAKE_DL_LIBS})
add_dependencies(QuellmarClapRunBenchmarks Quellmar_CLAP)
