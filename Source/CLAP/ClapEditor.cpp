#include "ClapEditor.h"

/** The top-level component that goes into the host's window, with the editor inside it. */
class ClapEditor::Holder final : public juce::Component
{
public:
    explicit Holder (juce::AudioProcessorEditor& e) : editor (e)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    void paint (juce::Graphics& g) override  { g.fillAll (juce::Colours::black); }

private:
    juce::AudioProcessorEditor& editor;
};

ClapEditor::ClapEditor (juce::AudioProcessor& p)
    : processor (p),
      editor (processor.createEditorIfNeeded())
{
    if (editor != nullptr)
        holder = std::make_unique<Holder> (*editor);
}

ClapEditor::~ClapEditor()
{
    if (holder != nullptr)
        holder->removeFromDesktop();

    holder.reset();

    if (editor != nullptr)
        processor.editorBeingDeleted (editor.get());

    editor.reset();
    // Whatever the teardown posted runs now, while this thread is still the message thread.
    eventLoop.dispatchPending();
}

void ClapEditor::setScale (double newScale)
{
    if (editor == nullptr || holder == nullptr || ! (newScale > 0.0))
        return;

    // The editor keeps its 350 x 303 layout; the host's scale only magnifies it.
    scale = newScale;
    editor->setTransform (juce::AffineTransform::scale ((float) scale));
    holder->setSize (juce::roundToInt (editor->getWidth() * scale), juce::roundToInt (editor->getHeight() * scale));
}

void ClapEditor::getSize (uint32_t& width, uint32_t& height) const
{
    width = (uint32_t) holder->getWidth();
    height = (uint32_t) holder->getHeight();
}

bool ClapEditor::setParent (clap_xwnd parent)
{
    if (holder == nullptr || parent == 0)
        return false;

    holder->setVisible (false);
    holder->addToDesktop (0, (void*) parent);
    holder->setVisible (true);
    return holder->isOnDesktop();
}

void ClapEditor::setVisible (bool shouldBeVisible)
{
    if (holder != nullptr)
        holder->setVisible (shouldBeVisible);
}

void ClapEditor::idle()
{
    eventLoop.dispatchPending();
}
