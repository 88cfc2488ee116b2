/*
 * Returns a new editor for the processor, which the caller then owns.
 */
#include "PluginEditorFactory.h"

#include "PluginEditor.h"

juce::AudioProcessorEditor* createQuellmarEditor (QuellmarAudioProcessor& processor)
{
    return new QuellmarAudioProcessorEditor (processor);
}
