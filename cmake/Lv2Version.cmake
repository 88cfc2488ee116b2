# The LV2 version (lv2:minorVersion, lv2:microVersion) of a release VERSION MAJOR.MINOR.PATCH.
#
# LV2's rules: the pair only ever increases between published builds of one URI; even numbers mark
# releases (an odd one, or minor 0, tells hosts it is a development build); the minor goes up when
# ports are added. The builds before this rule published VERSION as it was, minor 1 micro 1.
#
# The rule:  minor = 2 x (100 x MAJOR + MINOR),  micro = 2 x PATCH.
# Doubling keeps both even; the minor's factor of 100 keeps a new major above every minor of the
# one before, so the pair grows whenever VERSION does (MINOR must stay below 100, checked here).
# 1.1.1 gives 202.2, above the 1.1 published before; a release that adds ports raises MINOR.
function(quellmar_lv2_version version out_minor out_micro)
    if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
        message(FATAL_ERROR "LV2 version: '${version}' is not MAJOR.MINOR.PATCH")
    endif()
    set(major ${CMAKE_MATCH_1})
    set(minor ${CMAKE_MATCH_2})
    set(patch ${CMAKE_MATCH_3})
    if(minor GREATER_EQUAL 100)
        message(FATAL_ERROR "LV2 version: MINOR ${minor} of '${version}' must stay below 100, "
                            "or the LV2 minor of a later release could come out lower")
    endif()
    math(EXPR lv2_minor "2 * (100 * ${major} + ${minor})")
    math(EXPR lv2_micro "2 * ${patch}")
    set(${out_minor} ${lv2_minor} PARENT_SCOPE)
    set(${out_micro} ${lv2_micro} PARENT_SCOPE)
endfunction()
