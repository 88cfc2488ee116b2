# The VST3 target compiles a private, patched copy of the framework's VST3 client instead of
# Debian's: patches/juce-7.0.5-vst3-client.patch says what it mends and why. The copy is made and
# patched at configure time in the build folder; a framework whose sources the patch does not fit
# stops the configure rather than building the faults back in.
if(NOT TARGET Quellmar_VST3)
    return()
endif()

find_program(QUELLMAR_PATCH patch REQUIRED)

set(quellmar_vst3_patch ${CMAKE_SOURCE_DIR}/patches/juce-7.0.5-vst3-client.patch)
get_target_property(quellmar_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(quellmar_client_copy ${CMAKE_BINARY_DIR}/patched-juce)
set(quellmar_vst3_client ${quellmar_client_copy}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp)

# The patched files and the client's entry file. The headers the client reaches by relative
# paths stay the framework's own, linked in: the module header includes them too, and a copy
# would be a second definition.
set(quellmar_patched_files
    juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    juce_audio_processors/format_types/juce_VST3Common.h)

# Patched in a staging folder, then copied over only where the result changed, so that
# configuring again does not recompile the client.
set(quellmar_staging ${CMAKE_BINARY_DIR}/patched-juce.staging)
set(quellmar_copied_files ${quellmar_patched_files} juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp)
file(REMOVE_RECURSE ${quellmar_staging})
foreach(file IN LISTS quellmar_copied_files)
    # Debian ships these with CRLF endings; the patch is written against LF.
    file(READ ${quellmar_modules}/${file} content)
    string(REPLACE "\r\n" "\n" content "${content}")
    file(WRITE ${quellmar_staging}/${file} "${content}")
endforeach()

execute_process(
    COMMAND ${QUELLMAR_PATCH} -p1 --forward --batch --quiet -i ${quellmar_vst3_patch}
    WORKING_DIRECTORY ${quellmar_staging}
    RESULT_VARIABLE quellmar_patch_result
    OUTPUT_VARIABLE quellmar_patch_output
    ERROR_VARIABLE quellmar_patch_output)
if(NOT quellmar_patch_result EQUAL 0)
    message(FATAL_ERROR "The VST3 client patch does not fit the framework in ${quellmar_modules} "
                        "(written for JUCE 7.0.5):\n${quellmar_patch_output}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quellmar_vst3_patch})

foreach(file IN LISTS quellmar_copied_files)
    configure_file(${quellmar_staging}/${file} ${quellmar_client_copy}/${file} COPYONLY)
endforeach()
file(REMOVE_RECURSE ${quellmar_staging})
if(NOT EXISTS ${quellmar_client_copy}/juce_audio_plugin_client/utility)
    file(CREATE_LINK ${quellmar_modules}/juce_audio_plugin_client/utility
         ${quellmar_client_copy}/juce_audio_plugin_client/utility SYMBOLIC)
endif()

# Swap the client's entry file for the copy's; the patched VST3Common.h is found first on the
# include path of this target alone (no other target compiles VST3 client or hosting code from it).
get_target_property(quellmar_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(TRANSFORM quellmar_client_sources
     REPLACE ".*/juce_audio_plugin_client/juce_audio_plugin_client_VST3\\.cpp$" "${quellmar_vst3_client}")
if(NOT quellmar_vst3_client IN_LIST quellmar_client_sources)
    message(FATAL_ERROR "The framework's VST3 client source was not found to replace")
endif()
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${quellmar_client_sources}")
target_include_directories(Quellmar_VST3 BEFORE PRIVATE ${quellmar_client_copy})

# The proof for the oversized blocks: a host made of the format's own interfaces alone (no
# framework), which plays the built module blocks longer than announced. It runs in the plain
# test build and in the AddressSanitizer build (tests/suites/10-sanitizers.sh), where the module
# and this program are instrumented alike.
if(QUELLMAR_BUILD_TESTS)
    add_executable(QuellmarVst3BlockProbe ${CMAKE_SOURCE_DIR}/tests/vst3/OversizedBlockProbe.cpp)
    target_include_directories(QuellmarVst3BlockProbe SYSTEM PRIVATE
        ${quellmar_modules}/juce_audio_processors/format_types/VST3_SDK)
    target_compile_options(QuellmarVst3BlockProbe PRIVATE $<TARGET_PROPERTY:Quellmar,INTERFACE_COMPILE_OPTIONS>)
    target_link_options(QuellmarVst3BlockProbe PRIVATE $<TARGET_PROPERTY:Quellmar,INTERFACE_LINK_OPTIONS>)
    target_link_libraries(QuellmarVst3BlockProbe PRIVATE ${CMAKE_DL_LIBS})
    add_dependencies(QuellmarVst3BlockProbe Quellmar_VST3)
    add_test(NAME Vst3Client.OversizedBlocksPassThrough
        COMMAND QuellmarVst3BlockProbe $<TARGET_FILE:Quellmar_VST3>)
    set_tests_properties(Vst3Client.OversizedBlocksPassThrough PROPERTIES LABELS vst3-client)
endif()
