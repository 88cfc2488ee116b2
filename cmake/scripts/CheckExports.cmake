# cmake -DNM=nm -DBINARY=file -DALLOWED="a|b|c" -P CheckExports.cmake
# Fails listing every dynamic symbol BINARY defines beyond ALLOWED (see ExportedSymbols.cmake).
cmake_minimum_required(VERSION 3.22)
execute_process(COMMAND ${NM} -D --defined-only ${BINARY}
    RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${BINARY}: ${error}")
endif()

string(REPLACE "|" ";" allowed "${ALLOWED}")
string(REPLACE "\n" ";" lines "${listing}")
set(found)
set(unexpected)
foreach(line IN LISTS lines)
    # "<address> <type> <name>[@[@]<version>]"
    if(NOT line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
        continue()
    endif()
    set(symbol ${CMAKE_MATCH_1})
    if(symbol MATCHES "@(GLIBC|GLIBCXX|CXXABI)_[0-9.]+$")
        continue()
    endif()
    # The linker's own section markers, which an executable with copy relocations lists too
    # (the arm64 linker script adds __bss_start__, __bss_end__, _bss_end__ and __end__).
    if(symbol MATCHES "^(__bss_start|_edata|_end|__bss_start__|__bss_end__|_bss_end__|__end__)$")
        continue()
    endif()
    list(APPEND found ${symbol})
    if(NOT symbol IN_LIST allowed)
        list(APPEND unexpected ${symbol})
    endif()
endforeach()

foreach(symbol IN LISTS allowed)
    if(NOT symbol IN_LIST found)
        message(SEND_ERROR "${BINARY} does not export ${symbol}")
    endif()
endforeach()

if(unexpected)
    list(LENGTH unexpected count)
    list(JOIN unexpected "\n  " text)
    message(FATAL_ERROR "${BINARY} exports ${count} symbols beyond its entry points:\n  ${text}")
endif()
list(LENGTH found count)
message(STATUS "${BINARY}: exports exactly ${count} symbols of its own: ${found}")
