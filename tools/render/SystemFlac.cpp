// The shared code builds the framework without its FLAC codec, since the packaged framework ships
// no FLAC sources of its own. This one translation unit compiles the framework's FLAC format
// classes against the system's libFLAC headers instead, for the renderer alone. The format's
// classes exist only here, so nothing else in the program is defined twice or differently.
#undef JUCE_USE_FLAC
#define JUCE_USE_FLAC 1
#define JUCE_INCLUDE_FLAC_CODE 0

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_formats/codecs/juce_FlacAudioFormat.cpp>

#include "SystemFlac.h"

namespace QuellmarRender
{
std::unique_ptr<juce::AudioFormat> createFlacFormat()
{
    return std::make_unique<juce::FlacAudioFormat>();
}
}
