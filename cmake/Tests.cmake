# GoogleTest suite: links the shared-code target, so it tests the very code the plug-in runs.
option(QUELLMAR_BUILD_TESTS "Build the test suite" ON)
if(NOT QUELLMAR_BUILD_TESTS)
    return()
endif()

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# Compile against the shared code with its exact include paths and JUCE configuration.
function(quellmar_use_shared_code target)
    target_link_libraries(${target} PRIVATE Quellmar)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Quellmar,INCLUDE_DIRECTORIES>
        ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Quellmar,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE ${QUELLMAR_DSP_OPTIONS})
endfunction()

file(GLOB QUELLMAR_TEST_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/helpers/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/reference/*.cpp)
add_executable(QuellmarTests ${QUELLMAR_TEST_SOURCES})
quellmar_use_shared_code(QuellmarTests)
target_link_libraries(QuellmarTests PRIVATE GTest::gtest)
gtest_discover_tests(QuellmarTests DISCOVERY_TIMEOUT 60)
