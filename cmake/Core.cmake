# QuellmarCore: the audio side without a GUI, a message thread or the framework's processor classes.
# The parameter, block and state rules and the width law live here once; the shared-code target
# (VST3, Standalone, renderer, tests) and our own format adapters' audio sides (LV2, CLAP) link it.
# It needs the framework's core module alone (strings, XML, memory blocks).
set(QUELLMAR_CORE_SOURCES
    ${CMAKE_SOURCE_DIR}/Source/WidthKernel.cpp
    ${CMAKE_SOURCE_DIR}/Source/StateBlob.cpp
    ${CMAKE_SOURCE_DIR}/Source/XmlPreflight.cpp
    ${CMAKE_SOURCE_DIR}/Source/XmlParseFollower.cpp)
file(GLOB QUELLMAR_CORE_OWN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Source/Core/*.cpp)
list(APPEND QUELLMAR_CORE_SOURCES ${QUELLMAR_CORE_OWN_SOURCES})

add_library(QuellmarCore STATIC ${QUELLMAR_CORE_SOURCES})
target_include_directories(QuellmarCore PUBLIC
    ${CMAKE_SOURCE_DIR}/Source
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(QuellmarCore PUBLIC
    ${QUELLMAR_JUCE_DEFINITIONS}
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_COMPILE_DEFINITIONS>)
# The framework's core module is compiled into the library (PRIVATE: a target that links the
# library does not compile the module a second time).
target_link_libraries(QuellmarCore PRIVATE juce::juce_core juce::juce_recommended_config_flags)
target_compile_options(QuellmarCore PUBLIC ${QUELLMAR_DSP_OPTIONS})
set_target_properties(QuellmarCore PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)
