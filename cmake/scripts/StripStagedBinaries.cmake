# Run by CPack before it packs (CPACK_PRE_BUILD_SCRIPTS): strips every ELF file of the staging
# root, as Debian ships binaries. install(TARGETS) could strip its own, but the plug-in bundles
# are installed as directories.
# The build's own strip (a cross build's for its target) when the package configuration names one.
set(strip strip)
if(CPACK_QUELLMAR_STRIP)
    set(strip ${CPACK_QUELLMAR_STRIP})
endif()

file(GLOB_RECURSE staged LIST_DIRECTORIES FALSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(IS_SYMLINK ${file})
        continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND ${strip} --strip-unneeded --remove-section=.comment --remove-section=.note ${file}
                        RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "strip failed on ${file}")
        endif()
    endif()
endforeach()
