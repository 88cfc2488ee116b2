#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

/** What a user sees of an editor a host embeds: the window's pixels as the X server holds them,
    and the same editor drawn in this process as the reference they must match. */
namespace EmbeddedWindowCapture
{
    /** The window's pixels (opaque RGB); invalid if the server gives none. */
    juce::Image capture (Display* display, Window window);

    /** The processor's editor at its default settings, drawn once at `scale` in this process. */
    juce::Image renderEditor (float scale);

    /** Share of pixels whose channels all lie within `tolerance` of the reference's; 0 when the sizes differ. */
    double matchingShare (const juce::Image& image, const juce::Image& reference, int tolerance);

    /** The colour at a point given in the editor's own (unscaled) coordinates. */
    juce::Colour probe (const juce::Image& image, juce::Point<int> editorPoint, float scale);

    /** Saves a PNG under the build's screenshot folder and returns its path. */
    juce::String save (const juce::Image& image, const juce::String& name);

    /** True when the display's resource database sets Xft.dpi to `dpi`, as a HiDPI desktop does. */
    bool desktopHasXftDpi (Display* display, int dpi);
}
