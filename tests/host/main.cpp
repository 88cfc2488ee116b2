#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Hosting, parameter state and editors need a live framework with this thread as its message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
