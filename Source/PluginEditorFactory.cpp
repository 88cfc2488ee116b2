#include "PluginEditorFactory.h"

#include "PluginProcessor.h"

// Until the custom face exists the host gets the framework's generic parameter editor.
juce::AudioProcessorEditor* createQuellmarEditor (QuellmarAudioProcessor& processor)
{
    return new juce::GenericAudioProcessorEditor (processor);
}
