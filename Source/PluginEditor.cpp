/*
 * Builds the fixed-size editor. The constructor styles each control, binds the knob and the toggle
 * to the processor's parameter tree through attachments, and sends RESET and the overlay's reset
 * to resetAllParameters. resized places the panel first, then the toggle and knob relative to it.
 * paint draws the static face through one helper per element, using only the current size and the
 * knob's bounds. The destructor ends a width gesture left open by a drag and detaches the
 * look-and-feel.
 */
#include "PluginEditor.h"

#include "ParameterIDs.h"
#include "SharedUI/Colors.h"
#include "SharedUI/FontLoader.h"
#include "SharedUI/Fonts.h"

namespace
{
    namespace Colors = TarnwickAudio::Colors;
    namespace Fonts = TarnwickAudio::Fonts;

    // The editor is always created at this size. paint and resized derive every position from
    // getWidth()/getHeight(), so the numbers in the examples below assume 350 x 303.
    constexpr int editorWidth = 350;
    constexpr int editorHeight = 303;
    // Hovering waits 2000 ms before a tooltip appears.
    constexpr int tooltipDelayMs = 2000;

    // Shared by paintTitle and paintFreeBadge, so the badge measures exactly the text that is
    // drawn.
    const juce::String titleText { "Quellmar" };

    void paintShell (juce::Graphics& g, int w, int h)
    {
        // A vertical gradient from top to bottom, with the mid colour at 60%: for h = 303 that
        // stop lands at y ≈ 181.8.
        juce::ColourGradient fill (Colors::bgShellTop, 0.0f, 0.0f, Colors::bgShellBottom, 0.0f, (float) h, false);
        fill.addColour (0.6, Colors::bgShellMid);
        g.setGradientFill (fill);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 12.0f);

        g.setColour (Colors::borderShell);
        // Inset by half a pixel so the 1 px border falls on pixel centres inside the bounds.
        g.drawRoundedRectangle (juce::Rectangle<float> ((float) w, (float) h).reduced (0.5f), 12.0f, 1.0f);
    }

    void paintHeaderRule (juce::Graphics& g, int w)
    {
        g.setColour (Colors::borderHeader);
        // Drawn at y = 40, the bottom of the 0..40 header band that the brand text is centred in.
        g.drawLine (0.0f, 40.0f, (float) w, 40.0f, 1.0f);
    }

    void paintLogo (juce::Graphics& g)
    {
        // Ten bars 1.705 wide, left edges 3.1 apart, each centred on the header's middle y = 20.
        struct Bar { float x, y, height; };
        // Each y is 20 minus half the height, e.g. 20 − 4.75 / 2 = 17.625. The last bar ends at
        // 48.365 + 1.705 ≈ 50.07, before the brand text starts at x = 60.
        static constexpr Bar bars[] = {
            { 20.465f,    17.625f,   4.75f    },
            { 23.565f,    15.84375f, 8.3125f  },
            { 26.665f,    13.46875f, 13.0625f },
            { 29.765f,    11.09375f, 17.8125f },
            { 32.865f,    12.28125f, 15.4375f },
            { 35.965f,    14.65625f, 10.6875f },
            { 39.065f,    12.875f,   14.25f   },
            { 42.165f,    15.25f,    9.5f     },
            { 45.265f,    17.03125f, 5.9375f  },
            { 48.364998f, 18.21875f, 3.5625f  },
        };

        g.setColour (Colors::logoFill);
        for (const auto& bar : bars)
            g.fillRoundedRectangle (bar.x, bar.y, 1.705f, bar.height, 0.558f);
    }

    void paintBrand (juce::Graphics& g)
    {
        g.setColour (Colors::textBrand);
        g.setFont (Fonts::brand());
        g.drawText ("TARNWICK AUDIO", juce::Rectangle<float> (60.0f, 0.0f, 160.0f, 40.0f),
                    juce::Justification::centredLeft, true);
    }

    // Height 24 fills the title's 24 px box exactly.
    juce::Font titleFont()  { return Fonts::title().withHeight (24.0f); }

    void paintTitle (juce::Graphics& g)
    {
        g.setColour (Colors::textTitle);
        g.setFont (titleFont());
        g.drawText (titleText, juce::Rectangle<float> (20.0f, 52.0f, 220.0f, 24.0f),
                    juce::Justification::centredLeft, true);
    }

    void paintFreeBadge (juce::Graphics& g)
    {
        // Measured from the glyphs themselves (whitespace excluded) so the badge sits 8 px
        // after the title's last glyph; the title is drawn from x = 20.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (titleFont(), titleText, 0.0f, 0.0f);
        const auto titleWidth = glyphs.getBoundingBox (0, -1, false).getWidth();
        // The width is truncated to whole pixels, then placed after x = 20 with an 8 px gap: a
        // 101.7 px title gives x = 101 + 28 = 129. At y = 56 with height 15, the badge is centred
        // at 63.5, within half a pixel of the title box's centre at 64.
        const juce::Rectangle<float> badge ((float) (int) titleWidth + 20.0f + 8.0f, 56.0f, 36.0f, 15.0f);

        g.setColour (Colors::mint);
        g.fillRoundedRectangle (badge, 3.0f);

        g.setColour (juce::Colour (0xFF080E14));
        g.setFont (Fonts::label().withHeight (10.0f));
        g.drawText ("FREE", badge, juce::Justification::centred, true);
    }

    void paintVersion (juce::Graphics& g, int w)
    {
        g.setColour (Colors::textMuted);
        g.setFont (Fonts::version());
        // The box spans w − 60 to w − 20, so the text ends 20 px from the right edge, matching the
        // left margin.
        g.drawText ("v1.1", juce::Rectangle<float> ((float) w - 60.0f, 58.0f, 40.0f, 14.0f),
                    juce::Justification::centredRight, true);
    }

    void paintDivider (juce::Graphics& g, int w)
    {
        const auto right = (float) w - 20.0f;

        // Transparent at both ends and solid between 35% and 65%, so the line fades in and out.
        // The half-pixel y keeps the 1 px fill sharp.
        juce::ColourGradient fill (juce::Colours::transparentBlack, 20.0f, 84.5f,
                                   juce::Colours::transparentBlack, right, 84.5f, false);
        fill.addColour (0.35, Colors::borderDivider);
        fill.addColour (0.65, Colors::borderDivider);
        g.setGradientFill (fill);
        g.fillRect (juce::Rectangle<float> (20.0f, 84.5f, (float) w - 40.0f, 1.0f));
    }

    void paintWidthLabel (juce::Graphics& g, juce::Rectangle<int> knob)
    {
        // Fonts::label()'s recipe, one pixel taller.
        g.setColour (Colors::textLabel);
        g.setFont (Fonts::fromTypeface (TarnwickAudio::FontLoader::getDMSansTypeface(), 13.0f, 0.12f));
        // An 80 px box centred on the knob's middle, 6 px below it. With the default layout the
        // knob is (133, 131, 84, 84), so the box is at x = 135, y = 221.
        g.drawText ("WIDTH",
                    juce::Rectangle<float> ((float) (knob.getX() + knob.getWidth() / 2 - 40),
                                            (float) (knob.getBottom() + 6), 80.0f, 11.0f),
                    juce::Justification::centred, true);
    }

    void paintEndLabels (juce::Graphics& g, juce::Rectangle<int> knob)
    {
        // The 12 px label boxes are centred on the knob's middle height: 131 + 42 − 6 = 167.
        const auto ly = (float) (knob.getY() + knob.getHeight() / 2 - 6);

        g.setColour (Colors::textLabel);
        g.setFont (Fonts::label());
        // NARROW's right-aligned box ends 6 px left of the knob (x − 58 + 52). WIDE starts 6 px
        // right of it.
        g.drawText ("NARROW", juce::Rectangle<float> ((float) (knob.getX() - 58), ly, 52.0f, 12.0f),
                    juce::Justification::centredRight, true);
        g.drawText ("WIDE", juce::Rectangle<float> ((float) (knob.getRight() + 6), ly, 52.0f, 12.0f),
                    juce::Justification::centredLeft, true);
    }

    void paintFooterRule (juce::Graphics& g, int w, int h)
    {
        g.setColour (Colors::bgShellMid);
        // The footer rule sits 15 px above the bottom, at y = 288 for the default height.
        g.drawLine (0.0f, (float) (h - 15), (float) w, (float) (h - 15), 1.0f);
    }

    void paintFooterDashes (juce::Graphics& g, int w, int h)
    {
        // Three 10 px dashes, centred 13 px apart around the horizontal middle (x = 175), each 1.5
        // px high around y = h − 8.
        const auto cx = (float) (w / 2);
        const auto cy = (float) (h - 8);

        g.setColour (juce::Colour (0xFF121C26));
        for (const auto offset : { -13.0f, 0.0f, 13.0f })
            g.fillRoundedRectangle (cx + offset - 5.0f, cy - 0.75f, 10.0f, 1.5f, 1.0f);
    }
}

QuellmarAudioProcessorEditor::QuellmarAudioProcessorEditor (QuellmarAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      widthPanel ("Stereo Width", Colors::teal),
      enabledToggle (Colors::teal),
      resetButton ("RESET"),
      tooltipWindow (this, tooltipDelayMs)
{
    // Set before any child is added. The destructor clears it again before the softwareLookAndFeel
    // member is destroyed.
    setLookAndFeel (&softwareLookAndFeel);

    widthSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    widthSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    widthSlider.setColour (juce::Slider::textBoxTextColourId, Colors::textValue);
    widthSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    widthSlider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    widthSlider.setTooltip ("Stereo width - narrows or widens the stereo image");
    widthSlider.setColour (juce::Slider::rotarySliderFillColourId, Colors::teal);
    widthSlider.getProperties().set ("bipolar", true);
    widthSlider.onValueChange = [this]
    {
        widthSlider.repaint();
        repaint();
    };
    addAndMakeVisible (widthSlider);

    // The attachment takes the slider's range and value from the parameter, so it comes after the
    // slider's style is set.
    widthAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        audioProcessor.parameters, ParameterIDs::width.getParamID(), widthSlider);

    // The attachment begins the host's change gesture when a drag starts and ends it when the drag
    // ends; these note the same moments, so that closing the window mid-drag can end it too.
    widthSlider.onDragStart = [this] { widthGestureOpen = true; };
    widthSlider.onDragEnd = [this] { widthGestureOpen = false; };

    addAndMakeVisible (widthPanel);

    enabledToggle.setTooltip (juce::String::fromUTF8 ("Tænder og slukker for pluginet. Lyser når det er aktivt."));
    addAndMakeVisible (enabledToggle);

    enabledAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        audioProcessor.parameters, ParameterIDs::enabled.getParamID(), enabledToggle);

    // The gear only shows the overlay. It starts hidden because it is added with addChildComponent
    // below.
    gearButton.onClick = [this] { settingsOverlay.setVisible (true); };
    addAndMakeVisible (gearButton);

    resetButton.setColour (juce::TextButton::buttonColourId, Colors::bgShellMid);
    resetButton.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    resetButton.setTooltip ("Reset all parameters to default");
    // RESET and the overlay's reset button both go through the same function.
    resetButton.onClick = [this] { resetAllParameters(); };
    addAndMakeVisible (resetButton);

    settingsOverlay.pluginName = "Quellmar";
    settingsOverlay.resetWidthButton.onClick = [this] { resetAllParameters(); };
    addChildComponent (settingsOverlay);

    // setSize calls resized(), so every child is configured and added before it.
    setSize (editorWidth, editorHeight);
}

// Detach the look-and-feel first; the members then go in reverse order, the look-and-feel last.
QuellmarAudioProcessorEditor::~QuellmarAudioProcessorEditor()
{
    // A window closed mid-drag never sees the mouse come up: without this the host would keep the
    // parameter touched (and, in touch automation, keep writing it).
    if (widthGestureOpen)
        audioProcessor.parameters.getParameter (ParameterIDs::width.getParamID())->endChangeGesture();

    setLookAndFeel (nullptr);
}

//==============================================================================
void QuellmarAudioProcessorEditor::resetAllParameters()
{
    // No gesture around it: each parameter jumps straight to its default and tells the host.
    for (auto* parameter : audioProcessor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
}

// Layout for a 350 x 303 window: the gear sits at x 306..328, RESET at 224..272, and the panel at
// (14, 99, 322, 175), ending at y = 274, above the footer rule at 288.
void QuellmarAudioProcessorEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    gearButton.setBounds (w - 44, 9, 22, 22);
    resetButton.setBounds (w - 126, 8, 48, 24);
    settingsOverlay.setBounds (0, 0, w, h);
    widthPanel.setBounds (14, 99, w - 28, 175);

    // Toggle and knob hang off the panel, so the panel is placed first.
    const auto panel = widthPanel.getBounds();
    // The 12 px toggle ends 10 px inside the panel's right edge and starts 10 px below its top:
    // (314, 109) by default.
    enabledToggle.setBounds (panel.getRight() - 22, panel.getY() + 10, 12, 12);
    // The knob is centred on the panel: 14 + 322 / 2 − 42 = 133, so its centre is x = 175 = w / 2,
    // and it starts 32 px down at y = 131.
    widthSlider.setBounds (panel.getX() + panel.getWidth() / 2 - 42, panel.getY() + 32, 84, 84);
}

//==============================================================================
// The face is drawn back to front, one element per function, all geometry from the
// current sizes: nothing here depends on a parameter value and nothing is cached.
void QuellmarAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto knob = widthSlider.getBounds();

    // The shell goes first because it is the background. The slider, toggle and buttons are child
    // components, so they are drawn over all of this.
    paintShell (g, w, h);
    paintHeaderRule (g, w);
    paintLogo (g);
    paintBrand (g);
    paintTitle (g);
    paintFreeBadge (g);
    paintVersion (g, w);
    paintDivider (g, w);
    paintWidthLabel (g, knob);
    paintEndLabels (g, knob);
    paintFooterRule (g, w, h);
    paintFooterDashes (g, w, h);
}
