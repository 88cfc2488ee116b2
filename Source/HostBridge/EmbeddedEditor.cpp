#include "EmbeddedEditor.h"

namespace HostBridge
{
/** The desktop window inside the host's parent: it holds the editor at its scaled size. */
class EmbeddedEditor::Window final : public juce::Component
{
public:
    Window (juce::AudioProcessor& processorIn, float scale)
        : processor (processorIn),
          editor (processor.createEditorIfNeeded()),
          hostScale (scale)
    {
        if (editor == nullptr)
            return;

        setOpaque (true);
        addAndMakeVisible (*editor);
        applyScale();
    }

    ~Window() override
    {
        if (isOnDesktop())
            removeFromDesktop();

        if (editor != nullptr)
        {
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    void setHostScale (float scale)
    {
        hostScale = scale;
        applyScale();
    }

    bool attachTo (void* parent)
    {
        if (editor == nullptr || parent == nullptr)
            return false;

        addToDesktop (0, parent);
        // The peer now knows the desktop scale it draws with: the editor's share is what remains.
        applyScale();
        setVisible (true);
        return isOnDesktop();
    }

    juce::Rectangle<int> getPhysicalSize() const
    {
        // As the peer sizes the native window: the component's bounds times the desktop's scale.
        return getLocalBounds() * desktopScale();
    }

    void paint (juce::Graphics& g) override  { g.fillAll (juce::Colours::black); }

    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

private:
    /** The scale the framework's window peer applies by itself (its desktop's, on Linux from the
        display settings), known for certain once the window is on the desktop. */
    double desktopScale() const
    {
        if (auto* peer = getPeer())
            return peer->getPlatformScaleFactor();

        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return display->scale;

        return 1.0;
    }

    void applyScale()
    {
        if (editor == nullptr)
            return;

        // The host's scale is the whole scale: applied once, split between the peer and the editor.
        const auto desktop = desktopScale();
        editor->setScaleFactor ((float) (hostScale / (desktop > 0.0 ? desktop : 1.0)));
        const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
        setSize (area.getWidth(), area.getHeight());
        // All of it, the part the window grew by included: the server's expose may come late.
        repaint();
    }

    double hostScale;
};

EmbeddedEditor::EmbeddedEditor (juce::AudioProcessor& processor, float scaleFactor)
    : window (std::make_unique<Window> (processor, scaleFactor > 0.0f ? scaleFactor : 1.0f))
{
}

EmbeddedEditor::EmbeddedEditor (juce::AudioProcessor& processor, void* parentWindow, float scaleFactor)
    : EmbeddedEditor (processor, scaleFactor)
{
    attachTo (parentWindow);
}

EmbeddedEditor::~EmbeddedEditor()
{
    window.reset();
    // Messages the editor left behind (repaints, async updates) go now, while the loop is ours.
    messageLoop.dispatchPending();
}

bool EmbeddedEditor::isValid() const noexcept
{
    return window->editor != nullptr;
}

bool EmbeddedEditor::attachTo (void* parentWindow)
{
    return window->attachTo (parentWindow);
}

bool EmbeddedEditor::isAttached() const noexcept
{
    return window->isOnDesktop();
}

void EmbeddedEditor::setVisible (bool shouldBeVisible)
{
    window->setVisible (shouldBeVisible);
}

void* EmbeddedEditor::getNativeWindow() const noexcept
{
    return isValid() && isAttached() ? window->getWindowHandle() : nullptr;
}

juce::Rectangle<int> EmbeddedEditor::getWindowSize() const
{
    return window->getPhysicalSize();
}

void EmbeddedEditor::setScaleFactor (float newScale)
{
    if (isValid() && newScale > 0.0f)
        window->setHostScale (newScale);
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
