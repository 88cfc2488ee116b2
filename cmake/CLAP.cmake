# The CLAP plug-in `Quellmar.clap`: our own adapter in Source/CLAP over the format-neutral
# HostBridge (see LV2.cmake), built on the CLAP API headers Debian ships with dpf-source (the
# headers only; none of that framework's code).
find_path(QUELLMAR_CLAP_INCLUDE_DIR clap/entry.h
    PATHS /usr/share/dpf/distrho/src
    NO_DEFAULT_PATH
    REQUIRED)

file(GLOB QUELLMAR_CLAP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Source/CLAP/*.cpp)

# One plug-in file per target; `checks` turns the thread checks on whatever the build type.
function(quellmar_add_clap target directory checks)
    add_library(${target} MODULE ${QUELLMAR_CLAP_SOURCES})
    # The audio side is the headless core; the framework's GUI modules serve the editor alone.
    target_link_libraries(${target} PRIVATE QuellmarCore QuellmarHostBridge)
    target_include_directories(${target} PRIVATE ${QUELLMAR_CLAP_INCLUDE_DIR})
    target_compile_definitions(${target} PRIVATE QUELLMAR_VERSION_STRING="${PROJECT_VERSION}")
    if(checks)
        target_compile_definitions(${target} PRIVATE QUELLMAR_CLAP_THREAD_CHECKS=1)
    endif()
    target_compile_options(${target} PRIVATE ${QUELLMAR_DSP_OPTIONS})

    # Only `clap_entry` leaves the binary: the framework inside stays private to it, so two
    # plug-ins built on different copies of it can share a host.
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME Quellmar
        PREFIX ""
        SUFFIX ".clap"
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/Quellmar_artefacts/$<CONFIG>/${directory})
    # Everything the binary needs must be linked in; a sanitizer build leaves its runtime to the
    # program that loads it (clang links sanitizer runtimes into programs only).
    if(NOT QUELLMAR_SANITIZE)
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    quellmar_export_only(${target} clap_entry)
endfunction()

quellmar_add_clap(Quellmar_CLAP CLAP OFF)
quellmar_add_export_test(Quellmar_CLAP $<TARGET_FILE:Quellmar_CLAP> clap_entry)

install(FILES $<TARGET_FILE:Quellmar_CLAP> DESTINATION lib/clap)

# Our own small CLAP host, on the same headers, loads the built file and compares it with the
# processor in process and with the command-line renderer.
if(NOT QUELLMAR_BUILD_TESTS)
    return()
endif()

# The same plug-in with its thread checks on: the tests run their threaded cases on it, so every
# call they make is checked against the API's thread markings.
quellmar_add_clap(Quellmar_CLAP_Checked CLAP-checked ON)

# The HostBridge's own tests ride along: this runner already has the processor's code in process.
file(GLOB QUELLMAR_CLAP_TEST_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/clap/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/hostbridge/*.cpp)
add_executable(QuellmarClapTests
    ${QUELLMAR_CLAP_TEST_SOURCES}
    ${CMAKE_SOURCE_DIR}/tests/host/main.cpp
    ${CMAKE_SOURCE_DIR}/tests/helpers/RealtimeCounters.cpp)
quellmar_use_shared_code(QuellmarClapTests)
target_include_directories(QuellmarClapTests PRIVATE ${QUELLMAR_CLAP_INCLUDE_DIR})
find_package(X11 REQUIRED)
target_link_libraries(QuellmarClapTests PRIVATE QuellmarHostBridge GTest::gtest X11::X11 ${CMAKE_DL_LIBS})
target_compile_definitions(QuellmarClapTests PRIVATE
    QUELLMAR_CLAP_FILE="$<TARGET_FILE:Quellmar_CLAP>"
    QUELLMAR_CHECKED_CLAP_FILE="$<TARGET_FILE:Quellmar_CLAP_Checked>"
    QUELLMAR_RENDER_BINARY="${QUELLMAR_RENDER_COMMAND}"
    QUELLMAR_VERSION_STRING="${PROJECT_VERSION}")
# The counting malloc and lock functions must be the ones the loaded plug-in binds to.
set_target_properties(QuellmarClapTests PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(QuellmarClapTests Quellmar_CLAP Quellmar_CLAP_Checked quellmar-render)

# Each case in a process of its own, so thread counts start from a process the plug-in never ran in.
gtest_discover_tests(QuellmarClapTests
    TEST_FILTER "-ClapEditor*:ClapStress.*"
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS clap)
add_test(NAME QuellmarClapTests.Editor
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/host/with-display.sh
            $<TARGET_FILE:QuellmarClapTests> --gtest_filter=ClapEditor.*)
# The stress run opens editors from its main thread while other threads run instances.
add_test(NAME QuellmarClapTests.Stress
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/host/with-display.sh
            $<TARGET_FILE:QuellmarClapTests> --gtest_filter=ClapStress.*)
set_tests_properties(QuellmarClapTests.Editor QuellmarClapTests.Stress
    PROPERTIES LABELS clap)
set_tests_properties(QuellmarClapTests.Stress PROPERTIES TIMEOUT 900)

# The editor as both formats embed it (HostBridge::EmbeddedEditor), on a virtual HiDPI desktop:
# window sizes and pixels against the editor drawn in process. Screenshots land in build/screenshots.
add_executable(QuellmarEmbeddingTests
    ${CMAKE_SOURCE_DIR}/tests/embedding/EmbeddedEditorHiDpiTests.cpp
    ${CMAKE_SOURCE_DIR}/tests/embedding/EmbeddedWindowCapture.cpp
    ${CMAKE_SOURCE_DIR}/tests/clap/ClapHost.cpp
    ${CMAKE_SOURCE_DIR}/tests/host/main.cpp)
quellmar_use_shared_code(QuellmarEmbeddingTests)
target_include_directories(QuellmarEmbeddingTests PRIVATE ${QUELLMAR_CLAP_INCLUDE_DIR} ${CMAKE_SOURCE_DIR}/tests/clap)
target_link_libraries(QuellmarEmbeddingTests PRIVATE GTest::gtest X11::X11 PkgConfig::QUELLMAR_LV2_HEADERS ${CMAKE_DL_LIBS})
target_compile_definitions(QuellmarEmbeddingTests PRIVATE
    QUELLMAR_CLAP_FILE="$<TARGET_FILE:Quellmar_CLAP>"
    QUELLMAR_CHECKED_CLAP_FILE="$<TARGET_FILE:Quellmar_CLAP_Checked>"
    QUELLMAR_LV2_URI="${QUELLMAR_LV2_URI}"
    QUELLMAR_LV2_UI_BINARY_PATH="$<TARGET_FILE:Quellmar_LV2_UI>"
    QUELLMAR_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(QuellmarEmbeddingTests Quellmar_CLAP Quellmar_LV2_UI)
add_test(NAME QuellmarEmbeddingTests.HiDpiDesktop
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/host/with-hidpi-display.sh $<TARGET_FILE:QuellmarEmbeddingTests>)
set_tests_properties(QuellmarEmbeddingTests.HiDpiDesktop PROPERTIES LABELS "clap;lv2")
