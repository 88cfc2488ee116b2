# Manual pages are installed gzipped, as Debian's policy and man-db expect.
#   quellmar_install_man_page(<source.N>)
function(quellmar_install_man_page source)
    get_filename_component(name ${source} NAME)
    get_filename_component(section_suffix ${source} LAST_EXT)
    string(SUBSTRING ${section_suffix} 1 -1 section)
    set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND gzip -9nc ${source} > ${compressed}
        DEPENDS ${source})
    string(MAKE_C_IDENTIFIER "man_${name}" target)
    add_custom_target(${target} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION share/man/man${section})
endfunction()
