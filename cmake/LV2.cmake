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

# The bundle, in two binaries: the audio side (the headless core and nothing else) and the editor.
set(QUELLMAR_LV2_BUNDLE ${CMAKE_BINARY_DIR}/Quellmar_artefacts/${CMAKE_BUILD_TYPE}/LV2/Quellmar.lv2)
set(QUELLMAR_LV2_BINARY Quellmar.so)
set(QUELLMAR_LV2_UI_BINARY QuellmarUI.so)

# The UI's files are the Lv2Ui* ones; the rest of Source/LV2 is the audio side.
file(GLOB QUELLMAR_LV2_UI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Source/LV2/Lv2Ui*.cpp)
file(GLOB QUELLMAR_LV2_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Source/LV2/*.cpp)
list(REMOVE_ITEM QUELLMAR_LV2_SOURCES ${QUELLMAR_LV2_UI_SOURCES})

# Hosts see one entry point per binary and nothing else, so no symbol of ours or of the framework
# can clash with another plug-in's in the same process.
function(quellmar_lv2_binary target output entryPoint)
    target_compile_definitions(${target} PRIVATE QUELLMAR_LV2_URI="${QUELLMAR_LV2_URI}")
    target_compile_options(${target} PRIVATE ${QUELLMAR_DSP_OPTIONS} -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
    quellmar_export_only(${target} ${entryPoint})
    quellmar_add_export_test(${target} $<TARGET_FILE:${target}> ${entryPoint})
    # Everything the binary needs must be linked in; a sanitizer build leaves its runtime to the host.
    if(NOT QUELLMAR_SANITIZE)
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        SUFFIX ""
        OUTPUT_NAME ${output}
        LIBRARY_OUTPUT_DIRECTORY ${QUELLMAR_LV2_BUNDLE}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

add_library(Quellmar_LV2 MODULE ${QUELLMAR_LV2_SOURCES})
target_link_libraries(Quellmar_LV2 PRIVATE QuellmarCore PkgConfig::QUELLMAR_LV2_HEADERS)
quellmar_lv2_binary(Quellmar_LV2 ${QUELLMAR_LV2_BINARY} lv2_descriptor)
# The host tests and the benchmarks find the bundle here, as they did with the framework's.
set_target_properties(Quellmar_LV2 PROPERTIES JUCE_PLUGIN_ARTEFACT_FILE ${QUELLMAR_LV2_BUNDLE})

add_library(Quellmar_LV2_UI MODULE ${QUELLMAR_LV2_UI_SOURCES})
target_link_libraries(Quellmar_LV2_UI PRIVATE QuellmarHostBridge PkgConfig::QUELLMAR_LV2_HEADERS)
quellmar_lv2_binary(Quellmar_LV2_UI ${QUELLMAR_LV2_UI_BINARY} lv2ui_descriptor)

# Building the plug-in builds the whole bundle.
add_dependencies(Quellmar_LV2 Quellmar_LV2_UI)

# The Turtle, with the version from VERSION: LV2 reads minor and micro, the major is in the URI's
# stead (a new major would be a new plug-in).
set(QUELLMAR_LV2_MINOR ${PROJECT_VERSION_MINOR})
set(QUELLMAR_LV2_MICRO ${PROJECT_VERSION_PATCH})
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
add_executable(QuellmarLV2Tests ${QUELLMAR_LV2_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/helpers/RealtimeCounters.cpp)
target_include_directories(QuellmarLV2Tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/Source/LV2)
target_compile_definitions(QuellmarLV2Tests PRIVATE
    QUELLMAR_LV2_URI="${QUELLMAR_LV2_URI}"
    QUELLMAR_LV2_BINARY_PATH="${QUELLMAR_LV2_BUNDLE}/${QUELLMAR_LV2_BINARY}"
    QUELLMAR_LV2_UI_BINARY_PATH="${QUELLMAR_LV2_BUNDLE}/${QUELLMAR_LV2_UI_BINARY}")
find_package(X11 REQUIRED)
target_link_libraries(QuellmarLV2Tests PRIVATE
    GTest::gtest GTest::gtest_main PkgConfig::QUELLMAR_LV2_HEADERS X11::X11 ${CMAKE_DL_LIBS} pthread)
add_dependencies(QuellmarLV2Tests Quellmar_LV2)
gtest_discover_tests(QuellmarLV2Tests TEST_FILTER "-Lv2Ui.*" DISCOVERY_TIMEOUT 60 PROPERTIES LABELS lv2)
# The UI cases need an X display and xdotool: one test, under a virtual display when none is set.
add_test(NAME QuellmarLV2Tests.Ui
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/host/with-display.sh $<TARGET_FILE:QuellmarLV2Tests> --gtest_filter=Lv2Ui.*)
set_tests_properties(QuellmarLV2Tests.Ui PROPERTIES LABELS lv2)

# Every binary in the bundle exports an LV2 entry point and nothing else.
add_test(NAME QuellmarLV2.ExportsOnlyEntryPoints
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/lv2/exported-symbols.sh ${QUELLMAR_LV2_BUNDLE})
set_tests_properties(QuellmarLV2.ExportsOnlyEntryPoints PROPERTIES LABELS lv2)

# The audio side links no library beyond the runtimes.
add_test(NAME QuellmarLV2.AudioSideNeedsOnlyTheRuntimes
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/lv2/needed-libraries.sh ${QUELLMAR_LV2_BUNDLE}/${QUELLMAR_LV2_BINARY})
set_tests_properties(QuellmarLV2.AudioSideNeedsOnlyTheRuntimes PROPERTIES LABELS lv2)
