#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuellmarAudioProcessor;

/** Makes the editor for a processor; the caller owns it. Kept apart so the processor
    does not depend on the editor's headers. */
juce::AudioProcessorEditor* createQuellmarEditor (QuellmarAudioProcessor& processor);
