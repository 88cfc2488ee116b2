#pragma once

#include "RenderOptions.h"
#include "SoundFiles.h"

namespace QuellmarRender
{
    /** The container and sample type the options ask for, given the input: WAV unless --format
        says otherwise, 32-bit float unless --bits or --format same say otherwise, and never more
        than the 24 bits FLAC holds. Refuses an output name whose extension says another format.
        Returns an error line, empty on success. */
    juce::String chooseOutputFormat (const RenderOptions& options, const SoundInput& input,
                                     const juce::String& outputName, OutputFormat& chosen);

    /** Only the container, before the input is open: what --out-dir names the outputs after. */
    Container requestedContainer (const RenderOptions& options, const juce::File& input);
}
