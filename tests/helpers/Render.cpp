/*
 * Provides offscreen rendering for drawing tests. A Canvas owns a software ARGB image sized at its
 * logical size times scale. Painters draw into it in logical coordinates, and the query methods
 * map pixels back to logical coordinates, so tests can sample colours, count or bound matching
 * pixels, and save PNGs. Free functions compare images and colours with a per-channel tolerance
 * and place points on a circle, with angle 0 at the top.
 */
#include "Render.h"

namespace TestRender
{
// Pixel sizes are rounded and at least 1: 200 × 100 at scale 1.5 gives 300 × 150, and a zero width
// still gives 1.
Canvas::Canvas (int width, int height, float scaleToUse, juce::Colour backgroundToUse)
    : scale (scaleToUse),
      background (backgroundToUse),
      image (juce::Image::ARGB,
             juce::jmax (1, juce::roundToInt ((float) width * scaleToUse)),
             juce::jmax (1, juce::roundToInt ((float) height * scaleToUse)),
             true,
             juce::SoftwareImageType())
{
    // Cleared to the background, which count and boundsOf then see wherever nothing was painted.
    image.clear (image.getBounds(), background);
}

void Canvas::paint (const std::function<void (juce::Graphics&)>& painter)
{
    juce::Graphics g (image);
    // Painters draw in logical units, and this transform maps them onto the scaled pixels.
    g.addTransform (juce::AffineTransform::scale (scale));
    painter (g);
}

void Canvas::paint (juce::Component& component)
{
    // Paints the component with its children, ignoring the component's alpha level.
    paint ([&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

juce::Colour Canvas::at (juce::Point<float> point) const
{
    // Logical to pixel by flooring: (10.4, 3.0) at scale 2 reads pixel (20, 6).
    const auto x = (int) std::floor (point.x * scale);
    const auto y = (int) std::floor (point.y * scale);
    jassert (image.getBounds().contains (x, y));
    return image.getPixelAt (x, y);
}

int Canvas::count (juce::Rectangle<float> area, const std::function<bool (juce::Colour)>& matches) const
{
    int found = 0;
    // Each pixel is tested by its centre in logical coordinates; at scale 2, pixel x = 3 has its
    // centre at 1.75.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (area.contains (((float) x + 0.5f) / scale, ((float) y + 0.5f) / scale) && matches (image.getPixelAt (x, y)))
                ++found;
    return found;
}

juce::Rectangle<float> Canvas::boundsOf (const std::function<bool (juce::Colour)>& matches) const
{
    juce::Rectangle<int> pixels;
    // Grows the union of matching pixels; with no match the result stays an empty rectangle.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (matches (image.getPixelAt (x, y)))
                pixels = pixels.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : pixels.getUnion ({ x, y, 1, 1 });
    // Back to logical units: pixels 20 to 29 at scale 2 become 10 to 15.
    return pixels.toFloat() / scale;
}

void Canvas::save (const juce::String& name) const
{
    const auto directory = renderDirectory();
    directory.createDirectory();
    const auto file = directory.getChildFile (name + ".png");
    // Deleted first, because a FileOutputStream on an existing file appends to it.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // On failure the assertion returns from save, so no image is written.
    ASSERT_TRUE (stream.openedOk()) << "cannot write " << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream)) << file.getFullPathName();
}

//==============================================================================
juce::File renderDirectory()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("QUELLMAR_RENDER_DIR", {});
    // A set variable is resolved against the working directory; without one, "renders" under it is
    // used.
    if (fromEnvironment.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (fromEnvironment);
    return juce::File::getCurrentWorkingDirectory().getChildFile ("renders");
}

int countDifferingPixels (const juce::Image& a, const juce::Image& b)
{
    // -1 marks images of different sizes, so a size mismatch can never pass as zero differences.
    if (a.getBounds() != b.getBounds())
        return -1;

    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++differing;
    return differing;
}

juce::Colour over (juce::Colour under, juce::Colour top)
{
    const auto a = top.getFloatAlpha();
    // Linear blend by top's alpha with under's alpha kept: under 0 and top 255 at alpha 0.5 gives
    // 127.5, rounded to 128.
    const auto mix = [a] (juce::uint8 u, juce::uint8 t)
    {
        return (juce::uint8) juce::roundToInt ((float) u + ((float) t - (float) u) * a);
    };
    return juce::Colour (mix (under.getRed(), top.getRed()),
                         mix (under.getGreen(), top.getGreen()),
                         mix (under.getBlue(), top.getBlue()),
                         under.getAlpha());
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    // The largest single-channel difference: (255, 10, 20, 30) against (255, 12, 25, 30) gives 5.
    return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                       std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // The tolerance is inclusive, so a distance equal to it passes.
    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour 0x" << actual.toDisplayString (true)
                                         << ", expected 0x" << expected.toDisplayString (true)
                                         << " (tolerance " << tolerance << ")";
}

juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
{
    // Angle 0 points up, and angles grow clockwise on screen because y grows downward. Angle 0
    // gives (cx, cy − r), and a quarter turn gives (cx + r, cy).
    const auto a = (double) angle - juce::MathConstants<double>::halfPi;
    return { (float) ((double) centre.x + radius * std::cos (a)),
             (float) ((double) centre.y + radius * std::sin (a)) };
}
}
