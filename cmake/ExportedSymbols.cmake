# What a built binary exports. Two plug-ins in one host process that both export the same names
# (resource tables, framework or standard-library instantiations) can bind to each other's
# code and data, so a plug-in exports its format's entry points and nothing else.
#
#   quellmar_export_only(<target> <symbol>...)
#       Links <target> with a version script that keeps only the named symbols global.
#   quellmar_add_export_test(<target> <binary> [<symbol>...])
#       A CTest test (label `exports`) that fails when `nm -D --defined-only <binary>` lists a
#       symbol not named here. <binary> may be a generator expression such as
#       $<TARGET_FILE:<target>>. Objects an executable holds for a system library through copy
#       relocations (versioned GLIBC_*, GLIBCXX_*, CXXABI_*) are the library's, not ours, and pass.

function(quellmar_export_only target)
    set(script ${CMAKE_BINARY_DIR}/exports/${target}.map)
    list(JOIN ARGN "; " globals)
    # Written only when it changes, so a new configure does not relink.
    file(CONFIGURE OUTPUT ${script} CONTENT "{\n    global: ${globals};\n    local: *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

find_program(QUELLMAR_NM nm)

function(quellmar_add_export_test target binary)
    if(NOT QUELLMAR_BUILD_TESTS)
        return()
    endif()
    if(NOT QUELLMAR_NM)
        message(FATAL_ERROR "nm (binutils) is needed for the export tests")
    endif()
    list(JOIN ARGN "|" allowed)
    add_test(NAME ${target}.ExportsOnlyItsEntryPoints
        COMMAND ${CMAKE_COMMAND} -DNM=${QUELLMAR_NM} -DBINARY=${binary} "-DALLOWED=${allowed}"
                -P ${CMAKE_SOURCE_DIR}/cmake/scripts/CheckExports.cmake)
    set_tests_properties(${target}.ExportsOnlyItsEntryPoints PROPERTIES LABELS exports)
endfunction()

#==============================================================================
# The VST3 exports the three entry points of a Linux VST3 module; the Standalone, a program,
# exports nothing of its own.
if(TARGET Quellmar_VST3)
    set(QUELLMAR_VST3_ENTRY_POINTS GetPluginFactory ModuleEntry ModuleExit)
    quellmar_export_only(Quellmar_VST3 ${QUELLMAR_VST3_ENTRY_POINTS})
    quellmar_add_export_test(Quellmar_VST3 $<TARGET_FILE:Quellmar_VST3> ${QUELLMAR_VST3_ENTRY_POINTS})
endif()
if(TARGET Quellmar_Standalone)
    quellmar_add_export_test(Quellmar_Standalone $<TARGET_FILE:Quellmar_Standalone>)
endif()
