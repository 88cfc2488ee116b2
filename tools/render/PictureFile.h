#pragma once

#include <juce_graphics/juce_graphics.h>

namespace QuellmarRender
{
    /** Writes the image as PNG, by way of a temporary file beside it, as the audio is written
        (SafeOutputFile). Returns an error text that names the picture, empty on success. */
    juce::String writePicture (const juce::Image& image, const juce::File& destination, bool overwrite);
}
