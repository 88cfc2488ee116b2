/*
 * Reads an X window's pixels into an opaque RGB image and paints the processor's editor offscreen
 * at a chosen scale, so a test can compare the two with matchingShare, read single colours with
 * probe in unscaled editor coordinates, and keep evidence with save. capture and desktopHasXftDpi
 * need an open Display, while the rest uses only the framework. renderEditor builds a fresh
 * processor on each call, so its reference always shows default settings.
 */
#include "EmbeddedWindowCapture.h"

#include "PluginProcessor.h"

#include <X11/Xutil.h>

namespace EmbeddedWindowCapture
{
juce::Image capture (Display* display, Window window)
{
    XWindowAttributes attributes {};

    // A failed attribute query or an empty window gives an invalid image instead of a zero-sized
    // XGetImage request.
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
        return {};

    auto* xImage = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);

    if (xImage == nullptr)
        return {};

    // A 24-bit TrueColor visual: the masks say where each channel sits.
    const auto channel = [] (unsigned long pixel, unsigned long mask)
    {
        int shift = 0;
        // Counts the mask's trailing zero bits to find the channel's offset. A red mask of
        // 0xff0000 gives 16, so pixel 0x336699 yields 0x33. A zero mask leaves the shift at 0.
        while (mask != 0 && (mask & 1) == 0) { mask >>= 1; ++shift; }
        return (juce::uint8) ((pixel >> shift) & 0xff);
    };

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);

    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (xImage, x, y);
            image.setPixelAt (x, y, juce::Colour (channel (pixel, xImage->red_mask),
                                                  channel (pixel, xImage->green_mask),
                                                  channel (pixel, xImage->blue_mask)));
        }

    XDestroyImage (xImage);
    return image;
}

juce::Image renderEditor (float scale)
{
    QuellmarAudioProcessor processor;
    // The editor is declared after the processor, so it is destroyed first when the function
    // returns.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    if (editor == nullptr)
        return {};

    const auto width = juce::roundToInt ((float) editor->getWidth() * scale);
    const auto height = juce::roundToInt ((float) editor->getHeight() * scale);
    juce::Image image (juce::Image::RGB, width, height, true);
    {
        // The Graphics context has its own block so that it is gone before the editor is released
        // and the image is returned.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor->paintEntireComponent (g, false);
    }

    processor.editorBeingDeleted (editor.get());
    return image;
}

double matchingShare (const juce::Image& image, const juce::Image& reference, int tolerance)
{
    if (! image.isValid() || ! reference.isValid()
        || image.getWidth() != reference.getWidth() || image.getHeight() != reference.getHeight())
        return 0.0;

    long matching = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = image.getPixelAt (x, y), b = reference.getPixelAt (x, y);

            if (std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
                && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
                && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance)
                ++matching;
        }

    // For example, two 100 x 100 images with 9,500 matching pixels give 0.95.
    return (double) matching / ((double) image.getWidth() * image.getHeight());
}

juce::Colour probe (const juce::Image& image, juce::Point<int> editorPoint, float scale)
{
    // Editor coordinates are scaled and rounded, so (175, 173) at scale 2 becomes (350, 346). A
    // point off the image gives transparent black.
    const auto point = (editorPoint.toFloat() * scale).roundToInt();
    return image.isValid() && image.getBounds().contains (point) ? image.getPixelAt (point.x, point.y)
                                                                : juce::Colours::transparentBlack;
}

juce::String save (const juce::Image& image, const juce::String& name)
{
    const juce::File directory (QUELLMAR_SCREENSHOT_DIR);
    directory.createDirectory();
    const auto file = directory.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an old screenshot is removed first. An
    // empty string reports a failed open or encode.
    file.deleteFile();

    juce::FileOutputStream stream (file);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        return {};

    return file.getFullPathName();
}

bool desktopHasXftDpi (Display* display, int dpi)
{
    const auto* resources = XResourceManagerString (display);

    if (resources == nullptr)
        return false;

    // The first line whose key is Xft.dpi decides. "Xft.dpi: 192" matches a dpi of 192, and later
    // lines are never read.
    for (const auto& line : juce::StringArray::fromLines (resources))
        if (line.upToFirstOccurrenceOf (":", false, false).trim() == "Xft.dpi")
            return line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue() == dpi;

    return false;
}
}
