# The LV2 version rule (cmake/Lv2Version.cmake): every release maps to even numbers, later
# releases to a higher pair than earlier ones and than the 1.1 published before the rule, and the
# built dsp.ttl carries the pair of VERSION.
#   cmake -DSOURCE_DIR=... -DDSP_TTL=... -P lv2-version.cmake
list(APPEND CMAKE_MODULE_PATH ${SOURCE_DIR}/cmake)
include(Lv2Version)

set(failures "")
# check(MESSAGE CONDITION...): MESSAGE is a failure unless CONDITION holds.
function(check message)
    cmake_language(EVAL CODE "if(NOT (${ARGN}))\n set(failed TRUE)\nendif()")
    if(failed)
        set(failures "${failures}  ${message}\n" PARENT_SCOPE)
    endif()
endfunction()

# Releases in the order they could follow one another, edges included: patch and minor rollovers,
# a new major, the largest minor the rule allows.
set(releases 0.1.0 0.99.99 1.0.0 1.1.0 1.1.1 1.1.2 1.1.10 1.2.0 1.10.0 1.99.0 2.0.0 2.0.1 3.5.7 10.0.0)
set(last_minor -1)
set(last_micro -1)
foreach(release IN LISTS releases)
    quellmar_lv2_version(${release} minor micro)
    math(EXPR minor_odd "${minor} % 2")
    math(EXPR micro_odd "${micro} % 2")
    check("${release} -> ${minor}.${micro} is not even" minor_odd EQUAL 0 AND micro_odd EQUAL 0)
    check("${release} -> minor 0 marks a development version" NOT minor EQUAL 0)
    check("${release} -> ${minor}.${micro} does not rise above ${last_minor}.${last_micro}" minor GREATER last_minor OR (minor EQUAL last_minor AND micro GREATER last_micro))
    set(last_minor ${minor})
    set(last_micro ${micro})
endforeach()

# The first release under the rule passes the 1.1 published before it; later ones rise from there.
quellmar_lv2_version(1.1.1 minor micro)
check("1.1.1 -> ${minor}.${micro}, expected 202.2 (above 1.1)" minor EQUAL 202 AND micro EQUAL 2)

# The built Turtle carries the pair of VERSION.
file(STRINGS ${SOURCE_DIR}/VERSION version LIMIT_COUNT 1)
quellmar_lv2_version(${version} minor micro)
file(READ ${DSP_TTL} ttl)
string(FIND "${ttl}" "lv2:minorVersion ${minor} ;" minor_at)
string(FIND "${ttl}" "lv2:microVersion ${micro} ;" micro_at)
check("${DSP_TTL} does not say minor ${minor}, micro ${micro} for VERSION ${version}" minor_at GREATER -1 AND micro_at GREATER -1)

if(failures)
    message(FATAL_ERROR "LV2 version rule:\n${failures}")
endif()
message(STATUS "LV2 version rule: ${version} -> ${minor}.${micro}; table of releases ok")
