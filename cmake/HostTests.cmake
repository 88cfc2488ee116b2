# Host-level tests: load the built VST3 and LV2 through the framework's plug-in hosting and
# compare them with the processor running in-process.
# A cross build leaves them out: the hosting build of the framework is the costliest target, and
# the plug-ins it would host are the ones the LV2, CLAP and VST3 probe tests load under emulation.
if(NOT QUELLMAR_BUILD_TESTS OR CMAKE_CROSSCOMPILING)
    return()
endif()

file(GLOB QUELLMAR_HOST_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/*.cpp)
# The allocation counters of the unit tests see what the hosted plug-in does on this thread too.
add_executable(QuellmarHostTests ${QUELLMAR_HOST_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/helpers/RealtimeCounters.cpp)

# The in-process reference is the plug-in's own source compiled into this executable, not the
# shared-code library: that library carries a JUCE built without hosting, and two JUCE copies in
# one program would clash. The sources get the same flags, so the DSP compiles to the same code.
target_sources(QuellmarHostTests PRIVATE ${QUELLMAR_SOURCES})
target_include_directories(QuellmarHostTests PRIVATE ${CMAKE_SOURCE_DIR}/Source ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/host)
target_compile_options(QuellmarHostTests PRIVATE ${QUELLMAR_DSP_OPTIONS})

target_link_libraries(QuellmarHostTests PRIVATE
    QuellmarBinaryData
    juce::juce_audio_utils
    juce::juce_recommended_config_flags
    GTest::gtest)

# The test runner sets up Xlib itself, as the framework's application class would in a host.
find_package(X11 REQUIRED)
target_link_libraries(QuellmarHostTests PRIVATE X11::X11)

# The framework's image codecs come from the system here, as for the plug-in targets.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(QuellmarHostTests PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

target_compile_definitions(QuellmarHostTests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    ${QUELLMAR_JUCE_DEFINITIONS}
    QUELLMAR_VST3_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:Quellmar_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    QUELLMAR_LV2_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:Quellmar_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    QUELLMAR_LV2_URI="${QUELLMAR_LV2_URI}")

# The tests load these bundles, so they must be fresh whenever the tests run.
add_dependencies(QuellmarHostTests Quellmar_VST3 Quellmar_LV2)

# Editor cases need an X display: they run as one test under a virtual display when none is set.
gtest_discover_tests(QuellmarHostTests
    TEST_FILTER "-*Editor*"
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS host)
add_test(NAME QuellmarHostTests.Editors
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/host/with-display.sh
            $<TARGET_FILE:QuellmarHostTests> --gtest_filter=*Editor*)
set_tests_properties(QuellmarHostTests.Editors PROPERTIES LABELS host)
