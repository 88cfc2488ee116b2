#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Parameter state, timers, message manager and graphics need a live framework in every test.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
