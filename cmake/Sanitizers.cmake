# Sanitizer builds: -DQUELLMAR_SANITIZE=address,undefined or -DQUELLMAR_SANITIZE=thread
# (tests/suites/10-sanitizers.sh builds them in build-asan and build-tsan). The flags go on the
# shared-code target as PUBLIC options, so the framework modules compiled into it and every
# executable that links it are instrumented alike.
set(QUELLMAR_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread (empty: none)")
if(NOT QUELLMAR_SANITIZE)
    return()
endif()

# Reports need file and line, nothing more; full debug information for the framework modules
# would make these builds several times slower.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(QUELLMAR_LINE_TABLES_ONLY -gline-tables-only)
else()
    set(QUELLMAR_LINE_TABLES_ONLY -g1)
endif()

set(QUELLMAR_SANITIZER_FLAGS -fsanitize=${QUELLMAR_SANITIZE} -fno-omit-frame-pointer)
# The headless core (the rules, and the framework's core module compiled into it) too.
foreach(target Quellmar QuellmarCore)
    target_compile_options(${target} PUBLIC ${QUELLMAR_SANITIZER_FLAGS} ${QUELLMAR_LINE_TABLES_ONLY})
    target_link_options(${target} PUBLIC ${QUELLMAR_SANITIZER_FLAGS})
endforeach()

# clang links its sanitizer runtimes into programs only: a plug-in module built so leaves their
# symbols to the program that loads it (the VST3 block probe), against the framework's
# --no-undefined.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND TARGET Quellmar_VST3)
    target_link_options(Quellmar_VST3 PRIVATE LINKER:-z,undefs)
endif()

# ThreadSanitizer runs only the concurrency test, in an executable of its own: no other test
# has threads to race, and the build stays short.
if(QUELLMAR_SANITIZE MATCHES "thread" AND QUELLMAR_BUILD_TESTS)
    add_executable(QuellmarConcurrencyTests
        ${CMAKE_SOURCE_DIR}/tests/ConcurrencyTest.cpp
        ${CMAKE_SOURCE_DIR}/tests/main.cpp)
    quellmar_use_shared_code(QuellmarConcurrencyTests)
    target_link_libraries(QuellmarConcurrencyTests PRIVATE GTest::gtest)
endif()
