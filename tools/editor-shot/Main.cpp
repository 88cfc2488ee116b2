// Renders the editor of a freshly made processor, as the framework paints it, into image
// files: the face, and the face with the settings card open. Used for the screenshots in
// docs/ and as the reference the real-window test compares a screen grab against.
//
//   quellmar-editor-shot <output folder>
//
// writes editor.png, editor-settings.png and editor.pam (the face as 8-bit RGBA, easy to
// read without an image library).

#include <juce_gui_basics/juce_gui_basics.h>

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <iostream>

namespace
{
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    bool writePam (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream data;
        data << "P7\nWIDTH " << image.getWidth() << "\nHEIGHT " << image.getHeight()
             << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                const juce::uint8 rgba[] = { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() };
                data.write (rgba, sizeof (rgba));
            }
        }

        return file.replaceWithData (data.getData(), data.getDataSize());
    }

}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    QuellmarAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    const auto face = editor->createComponentSnapshot (editor->getLocalBounds());

    // The card is what the gear opens; nothing else in the editor changes with it.
    for (auto* child : editor->getChildren())
        if (dynamic_cast<SettingsOverlay*> (child) != nullptr)
            child->setVisible (true);

    const auto withCard = editor->createComponentSnapshot (editor->getLocalBounds());

    const auto ok = writePng (face, folder.getChildFile ("editor.png"))
                 && writePng (withCard, folder.getChildFile ("editor-settings.png"))
                 && writePam (face, folder.getChildFile ("editor.pam"));

    if (! ok)
        std::cerr << "cannot write the images to " << folder.getFullPathName() << "\n";

    return ok ? 0 : 1;
}
