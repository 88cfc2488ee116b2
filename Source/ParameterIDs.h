#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Core/ParameterRules.h"

/** The host-facing parameter IDs as the framework's parameter classes take them, from the shared
    definitions (ParameterRules). Their list order is the host's index order. */
namespace ParameterIDs
{
    inline const juce::ParameterID width   { ParameterRules::infoOf (ParameterRules::width).id,
                                             ParameterRules::infoOf (ParameterRules::width).versionHint };
    inline const juce::ParameterID enabled { ParameterRules::infoOf (ParameterRules::enabled).id,
                                             ParameterRules::infoOf (ParameterRules::enabled).versionHint };
}
