# The command-line renderer `quellmar-render`, the width-law probe behind docs/width-law.png,
# and their tests. Both programs link the plug-in's shared code, so they run the very
# processor the plug-in formats run.
find_package(PkgConfig REQUIRED)
# Audio files go through the system's libsndfile (WAV, RF64, AIFF, FLAC and the compressed formats
# it reads); the command line through CLI11. The plug-in itself links neither.
pkg_check_modules(QUELLMAR_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
find_package(CLI11 CONFIG REQUIRED)
find_package(Threads REQUIRED)

file(GLOB QUELLMAR_RENDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/render/*.cpp)
list(REMOVE_ITEM QUELLMAR_RENDER_SOURCES ${CMAKE_SOURCE_DIR}/tools/render/Main.cpp)

add_library(QuellmarRender STATIC ${QUELLMAR_RENDER_SOURCES})
target_include_directories(QuellmarRender PUBLIC
    ${CMAKE_SOURCE_DIR}/tools/render
    $<TARGET_PROPERTY:Quellmar,INCLUDE_DIRECTORIES>)
target_compile_definitions(QuellmarRender PUBLIC $<TARGET_PROPERTY:Quellmar,COMPILE_DEFINITIONS>)
target_link_libraries(QuellmarRender PUBLIC Quellmar PkgConfig::QUELLMAR_SNDFILE CLI11::CLI11 Threads::Threads)

# Our own files get the project's warnings.
set(QUELLMAR_RENDER_OWN_SOURCES ${QUELLMAR_RENDER_SOURCES}
    ${CMAKE_SOURCE_DIR}/tools/render/Main.cpp
    ${CMAKE_SOURCE_DIR}/tools/width-law/Main.cpp)
set_source_files_properties(${QUELLMAR_RENDER_OWN_SOURCES} PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wconversion;-Wno-sign-conversion")

add_executable(quellmar-render ${CMAKE_SOURCE_DIR}/tools/render/Main.cpp)
target_link_libraries(quellmar-render PRIVATE QuellmarRender)

install(TARGETS quellmar-render DESTINATION bin)
quellmar_install_man_page(${CMAKE_SOURCE_DIR}/tools/render/quellmar-render.1)
install(FILES ${CMAKE_SOURCE_DIR}/tools/render/quellmar-render.bash-completion
        DESTINATION share/bash-completion/completions RENAME quellmar-render)

# What the tests run as the renderer. A cross build's renderer runs under the emulator, as its
# tests do: through a launcher script, since the tests start it as a program of its own.
set(QUELLMAR_RENDER_COMMAND $<TARGET_FILE:quellmar-render>)
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " quellmar_emulator)
    set(QUELLMAR_RENDER_COMMAND ${CMAKE_BINARY_DIR}/quellmar-render-emulated)
    file(GENERATE OUTPUT ${QUELLMAR_RENDER_COMMAND}
         CONTENT "#!/bin/sh\nexec ${quellmar_emulator} $<TARGET_FILE:quellmar-render> \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

add_executable(quellmar-width-law ${CMAKE_SOURCE_DIR}/tools/width-law/Main.cpp)
target_link_libraries(quellmar-width-law PRIVATE QuellmarRender)

if(QUELLMAR_BUILD_TESTS)
    file(GLOB QUELLMAR_RENDER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/render/*.cpp)
    add_executable(QuellmarRenderTests ${QUELLMAR_RENDER_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/main.cpp)
    target_link_libraries(QuellmarRenderTests PRIVATE QuellmarRender GTest::gtest)
    target_include_directories(QuellmarRenderTests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # The command-line tests run the built program itself.
    target_compile_definitions(QuellmarRenderTests PRIVATE QUELLMAR_RENDER_BINARY="${QUELLMAR_RENDER_COMMAND}")
    add_dependencies(QuellmarRenderTests quellmar-render)
    gtest_discover_tests(QuellmarRenderTests DISCOVERY_TIMEOUT 60)
endif()
