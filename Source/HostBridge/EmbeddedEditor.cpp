#include "EmbeddedEditor.h"

namespace HostBridge
{
/** The desktop window inside the host's parent: it holds the editor at its scaled size. */
class EmbeddedEditor::Window final : public juce::Component
{
public:
    Window (juce::AudioProcessor& processorIn, void* parent, float scale)
        : processor (processorIn),
          editor (processor.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        setOpaque (true);
        addAndMakeVisible (*editor);
        editor->setScaleFactor (scale);
        fitToEditor();

        addToDesktop (0, parent);
        setVisible (true);
    }

    ~Window() override
    {
        if (editor != nullptr)
        {
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    void fitToEditor()
    {
        if (editor != nullptr)
        {
            const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
            setSize (area.getWidth(), area.getHeight());
        }
    }

    void paint (juce::Graphics& g) override  { g.fillAll (juce::Colours::black); }

    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

EmbeddedEditor::EmbeddedEditor (juce::AudioProcessor& processor, void* parentWindow, float scaleFactor)
    : window (std::make_unique<Window> (processor, parentWindow, scaleFactor))
{
}

EmbeddedEditor::~EmbeddedEditor()
{
    window.reset();
    // Messages the editor left behind (repaints, async updates) go now, while the loop is ours.
    messageLoop.dispatchPending();
}

void* EmbeddedEditor::getNativeWindow() const noexcept
{
    return window->editor != nullptr ? window->getWindowHandle() : nullptr;
}

juce::Rectangle<int> EmbeddedEditor::getWindowSize() const
{
    return window->getLocalBounds();
}

void EmbeddedEditor::setScaleFactor (float newScale)
{
    if (window->editor != nullptr && newScale > 0.0f)
    {
        window->editor->setScaleFactor (newScale);
        window->fitToEditor();
    }
}

void EmbeddedEditor::idle()
{
    messageLoop.dispatchPending();
}

juce::AudioProcessorEditor* EmbeddedEditor::getEditor() const noexcept
{
    return window->editor.get();
}
} // namespace HostBridge
