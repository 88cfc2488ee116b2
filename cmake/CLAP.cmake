# The CLAP plug-in `Quellmar.clap`: our own adapter in Source/CLAP over the format-neutral
# HostBridge (see LV2.cmake), built on the CLAP API headers Debian ships with dpf-source (the
# headers only; none of that framework's code).
find_path(QUELLMAR_CLAP_INCLUDE_DIR clap/entry.h
    PATHS /usr/share/dpf/distrho/src
    NO_DEFAULT_PATH
    REQUIRED)

file(GLOB QUELLMAR_CLAP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Source/CLAP/*.cpp)

add_library(Quellmar_CLAP MODULE ${QUELLMAR_CLAP_SOURCES})
target_link_libraries(Quellmar_CLAP PRIVATE QuellmarHostBridge)
target_include_directories(Quellmar_CLAP PRIVATE ${QUELLMAR_CLAP_INCLUDE_DIR})
target_compile_definitions(Quellmar_CLAP PRIVATE QUELLMAR_VERSION_STRING="${PROJECT_VERSION}")
target_compile_options(Quellmar_CLAP PRIVATE ${QUELLMAR_DSP_OPTIONS})
set_source_files_properties(${QUELLMAR_CLAP_SOURCES} PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wno-sign-conversion")

# Only `clap_entry` leaves the binary: the framework inside stays private to it, so two plug-ins
# built on different copies of it can share a host.
set_target_properties(Quellmar_CLAP PROPERTIES
    OUTPUT_NAME Quellmar
    PREFIX ""
    SUFFIX ".clap"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/Quellmar_artefacts/$<CONFIG>/CLAP)
target_link_options(Quellmar_CLAP PRIVATE -Wl,--no-undefined)
quellmar_export_only(Quellmar_CLAP clap_entry)
quellmar_add_export_test(Quellmar_CLAP $<TARGET_FILE:Quellmar_CLAP> clap_entry)

install(FILES $<TARGET_FILE:Quellmar_CLAP> DESTINATION lib/clap)

# Our own small CLAP host, on the same headers, loads the built file and compares it with the
# processor in process and with the command-line renderer.
if(NOT QUELLMAR_BUILD_TESTS)
    return()
endif()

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
    QUELLMAR_RENDER_BINARY="${QUELLMAR_RENDER_COMMAND}"
    QUELLMAR_VERSION_STRING="${PROJECT_VERSION}")
# The counting malloc and lock functions must be the ones the loaded plug-in binds to.
set_target_properties(QuellmarClapTests PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(QuellmarClapTests Quellmar_CLAP quellmar-render)

gtest_discover_tests(QuellmarClapTests
    TEST_FILTER "-ClapEditor.*"
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS clap)
add_test(NAME QuellmarClapTests.Editor
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/host/with-display.sh
            $<TARGET_FILE:QuellmarClapTests> --gtest_filter=ClapEditor.*)
set_tests_properties(QuellmarClapTests.Editor PROPERTIES LABELS clap)
