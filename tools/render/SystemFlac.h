#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace QuellmarRender
{
    /** The framework's FLAC reader and writer, built against the system's FLAC library. */
    std::unique_ptr<juce::AudioFormat> createFlacFormat();
}
