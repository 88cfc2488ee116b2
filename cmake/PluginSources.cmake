# Sources, JUCE configuration and compiler flags of the shared-code target `Quellmar`,
# which the plug-in formats, the tests and the benchmarks all link.
file(GLOB QUELLMAR_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/Source/*.cpp
    ${CMAKE_SOURCE_DIR}/Source/SharedUI/*.cpp)
target_include_directories(Quellmar PUBLIC ${CMAKE_SOURCE_DIR}/Source)

# Framework switches for every target that compiles the framework: no web view, no curl, no
# bundled FLAC/Ogg code (Debian's framework must not link it), no splash, no usage reporting.
set(QUELLMAR_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)

# Bit-exact DSP: keep every multiply and add as written (no FMA contraction, no fast-math).
set(QUELLMAR_DSP_OPTIONS -ffp-contract=off -fno-fast-math)

target_compile_definitions(Quellmar
    PUBLIC
        ${QUELLMAR_JUCE_DEFINITIONS}
        # The Debian wrapper reads the LV2 URI only from this definition.
        JucePlugin_LV2URI="${QUELLMAR_LV2_URI}")

target_link_libraries(Quellmar
    PRIVATE
        QuellmarBinaryData
        juce::juce_audio_utils
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_options(Quellmar PUBLIC ${QUELLMAR_DSP_OPTIONS})

# The rules and the law come from the headless core; the rest of Source/ is the processor's shell,
# the editor and its look.
include(Core)
list(REMOVE_ITEM QUELLMAR_PLUGIN_SOURCES ${QUELLMAR_CORE_SOURCES})
target_sources(Quellmar PRIVATE ${QUELLMAR_PLUGIN_SOURCES})
target_link_libraries(Quellmar PUBLIC QuellmarCore)
# Everything of ours, for the executables that compile it against a framework copy of their own.
set(QUELLMAR_SOURCES ${QUELLMAR_PLUGIN_SOURCES} ${QUELLMAR_CORE_SOURCES})

# Warnings for our own files only; the framework's sources keep their own defaults.
set_source_files_properties(${QUELLMAR_SOURCES} PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wconversion;-Wno-sign-conversion")
