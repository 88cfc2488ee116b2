/*
 * Paints components offscreen, writes those images as PNGs into the shared render directory, and
 * measures them: it counts pixels unlike a reference colour, finds the most opaque pixel and
 * groups inked columns into runs. Each measuring function first clips its area to the image, so an
 * area that lies partly outside just shrinks. An empty clipped area gives 0, a transparent colour
 * or no runs.
 */
#include "ComponentRender.h"

#include "Render.h"

namespace ComponentRender
{
juce::Image render (juce::Component& component, float scale, juce::Colour background)
{
    const auto width = juce::roundToInt ((float) component.getWidth() * scale);
    const auto height = juce::roundToInt ((float) component.getHeight() * scale);
    // Sizes are clamped to at least 1, so a zero-sized component still yields a valid image. A
    // component 350 wide at scale 1.5 gives 525.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);

    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

juce::File saveRender (const juce::Image& image, const juce::String& name, juce::Colour backdrop)
{
    auto toWrite = image;

    // With a transparent backdrop the image is written as it is. Otherwise it is drawn over a
    // filled image of the same size.
    if (! backdrop.isTransparent())
    {
        toWrite = juce::Image (juce::Image::ARGB, image.getWidth(), image.getHeight(), false);
        juce::Graphics g (toWrite);
        g.fillAll (backdrop);
        g.drawImageAt (image, 0, 0);
    }

    const auto dir = TestRender::renderDirectory();
    dir.createDirectory();

    auto file = dir.getChildFile (name + ".png");
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    // A write failure marks the test as failed without stopping it, and the file is still
    // returned.
    if (! (out.openedOk() && png.writeImageToStream (toWrite, out)))
        ADD_FAILURE() << "cannot write " << file.getFullPathName();

    return file;
}

int countPixelsUnlike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour reference, int tolerance)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (TestRender::channelDistance (image.getPixelAt (x, y), reference) > tolerance)
                ++count;

    return count;
}

juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    juce::Colour best (0x00000000u);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);

    return best;
}

std::vector<InkRun> inkRuns (const juce::Image& image, juce::Rectangle<int> area, juce::Colour reference, int tolerance)
{
    area = area.getIntersection (image.getBounds());
    std::vector<InkRun> runs;
    bool inRun = false;

    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        int top = -1, bottom = -1;

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            if (TestRender::channelDistance (image.getPixelAt (x, y), reference) > tolerance)
            {
                if (top < 0)
                    top = y;

                bottom = y + 1;
            }
        }

        // A column with no ink ends the current run, so the next inked column starts a new one.
        if (top < 0)
        {
            inRun = false;
            continue;
        }

        if (! inRun)
            runs.push_back ({ { x, x + 1 }, { top, bottom } });

        // For example, columns 3 and 4 inked on rows 5-7 and 6-9 merge into columns [3, 5) and
        // rows [5, 10).
        auto& run = runs.back();
        run.columns = run.columns.withEnd (x + 1);
        run.rows = run.rows.getUnionWith ({ top, bottom });
        inRun = true;
    }

    return runs;
}
}

