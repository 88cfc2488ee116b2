# Install rules and the Debian package. `cmake --install build` puts everything under the install
# prefix (/usr/local unless told otherwise); scripts/package.sh runs CPack's DEB generator, which
# installs into a staging root under /usr and builds quellmar_<version>_<arch>.deb from it.
# CPack rather than a hand-made tree for dpkg-deb: every target's own install rule (the CLAP's,
# the renderer's) lands in the package without this file knowing about it, and CPack runs
# dpkg-shlibdeps for the dependencies.
set(QUELLMAR_ARTEFACTS ${CMAKE_BINARY_DIR}/Quellmar_artefacts/$<CONFIG>)

install(DIRECTORY ${QUELLMAR_ARTEFACTS}/VST3/Quellmar.vst3 DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY ${QUELLMAR_ARTEFACTS}/LV2/Quellmar.lv2 DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(PROGRAMS ${QUELLMAR_ARTEFACTS}/Standalone/Quellmar DESTINATION bin)

#==============================================================================
# Licence texts and the changelog, in the form Debian keeps them.
set(QUELLMAR_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(QUELLMAR_MAINTAINER "Tarnwick Audio <${QUELLMAR_PACKAGE_MAIL}>")
string(TIMESTAMP QUELLMAR_COPYRIGHT_YEAR "%Y" UTC)

# A licence paragraph of the copyright file: its text indented, blank lines as " .".
function(quellmar_licence_paragraph name file skip_lines out_var)
    file(STRINGS ${file} lines)
    list(SUBLIST lines ${skip_lines} -1 lines)
    set(text "License: ${name}\n")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^// ?|\r$|[ \t]+$" "" line "${line}")
        if(line MATCHES "^-+$")
            continue()
        endif()
        if(line STREQUAL "")
            string(APPEND text " .\n")
        else()
            string(APPEND text " ${line}\n")
        endif()
    endforeach()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

get_target_property(quellmar_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${QUELLMAR_PACKAGE_DIR}/copyright.head @ONLY)
file(READ ${QUELLMAR_PACKAGE_DIR}/copyright.head quellmar_copyright)
# The font licence follows its two title lines; Steinberg's text follows its three.
quellmar_licence_paragraph(OFL-1.1 ${CMAKE_SOURCE_DIR}/Resources/OFL-InstrumentSans.txt 2 ofl)
quellmar_licence_paragraph(BSD-3-clause ${quellmar_modules}/juce_audio_processors/format_types/VST3_SDK/base/LICENSE.txt 3 bsd)
file(WRITE ${QUELLMAR_PACKAGE_DIR}/copyright "${quellmar_copyright}${ofl}\n${bsd}")

string(TIMESTAMP QUELLMAR_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(QUELLMAR_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${QUELLMAR_PACKAGE_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${QUELLMAR_PACKAGE_DIR}/changelog.gz
    COMMAND gzip -9nkf ${QUELLMAR_PACKAGE_DIR}/changelog
    DEPENDS ${QUELLMAR_PACKAGE_DIR}/changelog)
add_custom_target(QuellmarPackageDocs ALL DEPENDS ${QUELLMAR_PACKAGE_DIR}/changelog.gz)

install(FILES ${QUELLMAR_PACKAGE_DIR}/copyright ${QUELLMAR_PACKAGE_DIR}/changelog.gz
        DESTINATION share/doc/quellmar)
# The Standalone's manual page.
quellmar_install_man_page(${CMAKE_SOURCE_DIR}/packaging/Quellmar.1)

#==============================================================================
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quellmar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUELLMAR_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "Tarnwick Audio")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${QUELLMAR_PACKAGE_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarnwick.audio")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo-width audio effect plug-in and tools")
set(CPACK_PACKAGE_DESCRIPTION "One bipolar Width knob narrows the stereo image towards mono, keeping
the bass below 180 Hz apart, or widens it; an Enabled switch fades the
effect in and out.
.
This package holds the plug-ins in every format built (VST3, LV2, ...),
the Standalone program and the quellmar-render command-line tool, which
runs the same processor over audio files.")
# dpkg-shlibdeps finds the linked libraries; the framework opens the X11 libraries (for the
# editor) itself at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
# Plug-ins and programs go in without symbol tables; the staging root is stripped before packing,
# with the target's own strip in a cross build.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/scripts/StripStagedBinaries.cmake)
set(CPACK_QUELLMAR_STRIP ${CMAKE_STRIP})
# A cross build is packaged for its target (quellmar_<version>_arm64.deb from the arm64 build);
# dpkg-shlibdeps reads that architecture from the binaries and finds its multiarch libraries.
if(CMAKE_CROSSCOMPILING)
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
include(CPack)
