# Our own LV2 adapter (Source/LV2) over the format-neutral HostBridge (Source/HostBridge), in place
# of the framework's LV2 client. The bundle lands where the framework put it, under the same URI.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUELLMAR_LV2_HEADERS REQUIRED IMPORTED_TARGET lv2)

# HostBridge: one processor driven by a host's calls, shared by every format adapter of our own.
file(GLOB QUELLMAR_HOSTBRIDGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Source/HostBridge/*.cpp)
add_library(QuellmarHostBridge STATIC ${QUELLMAR_HOSTBRIDGE_SOURCES})
target_include_directories(QuellmarHostBridge PUBLIC $<TARGET_PROPERTY:Quellmar,INCLUDE_DIRECTORIES>)
target_compile_definitions(QuellmarHostBridge PUBLIC $<TARGET_PROPERTY:Quellmar,COMPILE_DEFINITIONS>)
target_compile_options(QuellmarHostBridge PRIVATE ${QUELLMAR_DSP_OPTIONS} -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
target_link_libraries(QuellmarHostBridge PUBLIC Quellmar)
set_target_properties(QuellmarHostBridge PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)

# The plug-in binary and its bundle.
set(QUELLMAR_LV2_BUNDLE ${CMAKE_BINARY_DIR}/Quellmar_artefacts/${CMAKE_BUILD_TYPE}/LV2/Quellmar.lv2)
set(QUELLMAR_LV2_BINARY Quellmar.so)

file(GLOB QUELLMAR_LV2_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Source/LV2/*.cpp)
add_library(Quellmar_LV2 MODULE ${QUELLMAR_LV2_SOURCES})
target_compile_definitions(Quellmar_LV2 PRIVATE QUELLMAR_LV2_URI="${QUELLMAR_LV2_URI}")
target_compile_options(Quellmar_LV2 PRIVATE ${QUELLMAR_DSP_OPTIONS} -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
target_link_libraries(Quellmar_LV2 PRIVATE QuellmarHostBridge PkgConfig::QUELLMAR_LV2_HEADERS)
# Hosts see the two LV2 entry points and nothing else, so no symbol of ours or of the framework
# can clash with another plug-in's in the same process.
target_link_options(Quellmar_LV2 PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/Source/LV2/Lv2Exports.map)
# Everything the binary needs must be linked in; a sanitizer build leaves its runtime to the host.
if(NOT QUELLMAR_SANITIZE)
    target_link_options(Quellmar_LV2 PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(Quellmar_LV2 PROPERTIES
    PREFIX ""
    OUTPUT_NAME Quellmar
    LIBRARY_OUTPUT_DIRECTORY ${QUELLMAR_LV2_BUNDLE}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/Source/LV2/Lv2Exports.map
    # The host tests and the benchmarks find the bundle here, as they did with the framework's.
    JUCE_PLUGIN_ARTEFACT_FILE ${QUELLMAR_LV2_BUNDLE})

# The Turtle, with the LV2 version that VERSION maps to (the rule and its reasons are in
# Lv2Version.cmake) and the package's address for the maintainer.
include(Lv2Version)
quellmar_lv2_version(${PROJECT_VERSION} QUELLMAR_LV2_MINOR QUELLMAR_LV2_MICRO)
set(QUELLMAR_LV2_MAINTAINER_MAIL ${QUELLMAR_PACKAGE_MAIL})
# A build tree that once held the framework's bundle keeps its binary otherwise.
file(REMOVE ${QUELLMAR_LV2_BUNDLE}/libQuellmar.so)
foreach(ttl manifest dsp ui)
    configure_file(${CMAKE_SOURCE_DIR}/Source/LV2/${ttl}.ttl.in ${QUELLMAR_LV2_BUNDLE}/${ttl}.ttl @ONLY)
endforeach()

if(NOT QUELLMAR_BUILD_TESTS)
    return()
endif()

# The built binary, loaded as a host loads it: entry points, ports, state, and the real-time
# counters around its `run`.
file(GLOB QUELLMAR_LV2_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/lv2/*.cpp)
# The lilv host's tests are an executable of their own (Lv2LilvTests.cmake).
list(FILTER QUELLMAR_LV2_TEST_SOURCES EXCLUDE REGEX "/Lilv[^/]*\\.cpp$")
add_executable(QuellmarLV2Tests ${QUELLMAR_LV2_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/helpers/RealtimeCounters.cpp)
target_include_directories(QuellmarLV2Tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/Source/LV2)
target_compile_definitions(QuellmarLV2Tests PRIVATE
    QUELLMAR_LV2_URI="${QUELLMAR_LV2_URI}"
    QUELLMAR_LV2_BINARY_PATH="${QUELLMAR_LV2_BUNDLE}/${QUELLMAR_LV2_BINARY}")
find_package(X11 REQUIRED)
target_link_libraries(QuellmarLV2Tests PRIVATE
    GTest::gtest GTest::gtest_main PkgConfig::QUELLMAR_LV2_HEADERS X11::X11 ${CMAKE_DL_LIBS} pthread)
add_dependencies(QuellmarLV2Tests Quellmar_LV2)
gtest_discover_tests(QuellmarLV2Tests TEST_FILTER "-Lv2Ui.*" DISCOVERY_TIMEOUT 60 PROPERTIES LABELS lv2)
# The UI cases need an X display and xdotool: one test, under a virtual display when none is set.
add_test(NAME QuellmarLV2Tests.Ui
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/host/with-display.sh $<TARGET_FILE:QuellmarLV2Tests> --gtest_filter=Lv2Ui.*)
set_tests_properties(QuellmarLV2Tests.Ui PROPERTIES LABELS lv2)

include(Lv2LilvTests)

# The binary exports the two LV2 entry points and nothing else.
add_test(NAME QuellmarLV2.ExportsOnlyEntryPoints
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/lv2/exported-symbols.sh ${QUELLMAR_LV2_BUNDLE})
set_tests_properties(QuellmarLV2.ExportsOnlyEntryPoints PROPERTIES LABELS lv2)

# The LV2 version rule, on a table of releases and on the built Turtle.
add_test(NAME QuellmarLV2.VersionRule
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DDSP_TTL=${QUELLMAR_LV2_BUNDLE}/dsp.ttl
            -P ${CMAKE_SOURCE_DIR}/tests/lv2/lv2-version.cmake)
set_tests_properties(QuellmarLV2.VersionRule PROPERTIES LABELS lv2)
