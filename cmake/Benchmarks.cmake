# Benchmarks are their own target so the test build stays fast.
option(QUELLMAR_BUILD_BENCHMARKS "Build the Google Benchmark suite" OFF)
if(NOT QUELLMAR_BUILD_BENCHMARKS)
    return()
endif()
find_package(benchmark REQUIRED)

# The benchmark program hosts LV2 and VST3 plug-ins (the peers and our own builds), which the
# plug-in's shared code is configured without. So it compiles the plug-in's sources again with
# its own copy of the framework, configured for hosting; the code under test is the same.
file(GLOB QUELLMAR_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/benchmarks/*.cpp)
file(GLOB QUELLMAR_BENCH_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/Source/*.cpp
    ${CMAKE_SOURCE_DIR}/Source/SharedUI/*.cpp)

juce_add_console_app(QuellmarBenchmarks PRODUCT_NAME "QuellmarBenchmarks")
target_sources(QuellmarBenchmarks PRIVATE ${QUELLMAR_BENCH_SOURCES} ${QUELLMAR_BENCH_PLUGIN_SOURCES})
target_include_directories(QuellmarBenchmarks PRIVATE ${CMAKE_SOURCE_DIR}/Source ${CMAKE_SOURCE_DIR}/benchmarks)
target_compile_definitions(QuellmarBenchmarks PRIVATE
    JUCE_PLUGINHOST_LV2=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # Where this build puts the plug-in bundles the benchmarks host.
    QUELLMAR_ARTEFACTS_DIR="${CMAKE_BINARY_DIR}/Quellmar_artefacts/$<CONFIG>")
target_link_libraries(QuellmarBenchmarks PRIVATE
    QuellmarBinaryData
    juce::juce_audio_utils
    juce::juce_recommended_config_flags
    benchmark::benchmark)
# The same arithmetic rules as the plug-in build.
target_compile_options(QuellmarBenchmarks PRIVATE -ffp-contract=off -fno-fast-math)
# Our bundles must exist before they can be hosted.
add_dependencies(QuellmarBenchmarks Quellmar_VST3 Quellmar_LV2)
