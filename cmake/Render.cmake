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

add_executable(quellmar-width-law ${CMAKE_SOURCE_DIR}/tools/width-law/Main.cpp)
target_link_libraries(quellmar-width-law PRIVATE QuellmarRender)

if(QUELLMAR_BUILD_TESTS)
    file(GLOB QUELLMAR_RENDER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/render/*.cpp)
    add_executable(QuellmarRenderTests ${QUELLMAR_RENDER_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/main.cpp)
    target_link_libraries(QuellmarRenderTests PRIVATE QuellmarRender GTest::gtest)
    target_include_directories(QuellmarRenderTests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # The command-line tests run the built program itself.
    target_compile_definitions(QuellmarRenderTests PRIVATE QUELLMAR_RENDER_BINARY="$<TARGET_FILE:quellmar-render>")
    add_dependencies(QuellmarRenderTests quellmar-render)
    gtest_discover_tests(QuellmarRenderTests DISCOVERY_TIMEOUT 60)
endif()
