# libFuzzer target for restoring saved state: -DQUELLMAR_FUZZ=ON with clang
# (tests/suites/20-fuzz.sh builds it in build-fuzz). Only the shared code and the fuzzer are meant
# to be built from such a tree; the plug-in formats would get the instrumentation too.
option(QUELLMAR_FUZZ "Build the libFuzzer target for restoring saved state (clang only)" OFF)
if(NOT QUELLMAR_FUZZ)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUELLMAR_FUZZ needs clang (libFuzzer), for example -DCMAKE_CXX_COMPILER=clang++-14")
endif()

# Coverage feedback and both sanitizers through the shared code, the framework's parser included,
# since that is where hostile bytes end up.
set(QUELLMAR_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-omit-frame-pointer)
# Line tables are all a crash report needs.
# The state rules live in the headless core, which the shared code links.
foreach(target Quellmar QuellmarCore)
    target_compile_options(${target} PUBLIC ${QUELLMAR_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link -gline-tables-only)
    target_link_options(${target} PUBLIC ${QUELLMAR_FUZZ_SANITIZERS})
endforeach()

add_executable(QuellmarStateFuzzer ${CMAKE_SOURCE_DIR}/fuzz/StateFuzzer.cpp)
target_link_libraries(QuellmarStateFuzzer PRIVATE Quellmar)
target_include_directories(QuellmarStateFuzzer PRIVATE $<TARGET_PROPERTY:Quellmar,INCLUDE_DIRECTORIES>)
target_compile_definitions(QuellmarStateFuzzer PRIVATE $<TARGET_PROPERTY:Quellmar,COMPILE_DEFINITIONS>)
target_compile_options(QuellmarStateFuzzer PRIVATE -fsanitize=fuzzer)
target_link_options(QuellmarStateFuzzer PRIVATE -fsanitize=fuzzer)
