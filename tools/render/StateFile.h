#pragma once

#include <juce_core/juce_core.h>

class QuellmarAudioProcessor;

namespace QuellmarRender
{
    /** Loads a state the plug-in saved into the processor. A file that is not a usable Quellmar
        state is an error (the plug-in would ignore it and render with other settings); values
        the processor had to mend (out of range, not a number) each add a line to `notes`.
        Returns an error line, empty on success. */
    juce::String loadStateFile (const juce::File& file, QuellmarAudioProcessor& processor, juce::StringArray& notes);
}
