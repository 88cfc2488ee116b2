#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The host-facing parameter IDs, defined once. Their list order is the host's index order. */
namespace ParameterIDs
{
    inline const juce::ParameterID width   { "width", 1 };
    inline const juce::ParameterID enabled { "enabled", 1 };
}
