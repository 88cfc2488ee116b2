# Sanitizer builds: -DQUELLMAR_SANITIZE=address,undefined or -DQUELLMAR_SANITIZE=thread.
# The flags go on the shared-code target as PUBLIC options, so the framework modules compiled
# into it, and every executable that links it, are instrumented alike.
set(QUELLMAR_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread (empty: none)")
if(NOT QUELLMAR_SANITIZE)
    return()
endif()

set(QUELLMAR_SANITIZER_FLAGS -fsanitize=${QUELLMAR_SANITIZE} -fno-omit-frame-pointer)
target_compile_options(Quellmar PUBLIC ${QUELLMAR_SANITIZER_FLAGS})
target_link_options(Quellmar PUBLIC ${QUELLMAR_SANITIZER_FLAGS})
# Lets tests tell a sanitizer build apart (for instance to count allocations through the
# sanitizer's own hooks instead of replacing malloc, which the sanitizer already owns).
target_compile_definitions(Quellmar PUBLIC QUELLMAR_SANITIZED=1)
