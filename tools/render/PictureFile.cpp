/*
 * Writes an image as PNG through SafeOutputFile's open, write and commit steps, and returns an
 * error line that names the picture.
 */
#include "PictureFile.h"

#include "SafeOutputFile.h"

#include <cerrno>
#include <cstring>

namespace QuellmarRender
{
juce::String writePicture (const juce::Image& image, const juce::File& destination, bool overwrite)
{
    const auto name = "the picture " + destination.getFullPathName().quoted();
    juce::MemoryOutputStream png;

    // Encoded into memory first, so a failed encoding leaves nothing on disk.
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return "cannot encode " + name + " as PNG";

    SafeOutputFile file (destination);

    if (auto error = file.open(); error.isNotEmpty())
        return "cannot write " + name + ": " + error;

    if (! file.write (png.getData(), png.getDataSize()))
        return "writing " + name + " failed: " + juce::String (std::strerror (errno));

    if (auto error = file.commit (overwrite); error.isNotEmpty())
        return "cannot write " + name + ": " + error;

    return {};
}
}
