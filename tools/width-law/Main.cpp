#include <juce_events/juce_events.h>

#include "WidthLawProbe.h"

#include <cstdio>

// Prints the processor's measured mid and side gains against width, below and above the bass
// corner, as columns for plotting: width, then mid and side gain at 50 Hz and at 2 kHz.
int main()
{
    const juce::ScopedJuceInitialiser_GUI framework;

    std::printf ("# width  mid@50Hz  side@50Hz  mid@2kHz  side@2kHz\n");

    for (int step = -100; step <= 100; step += 2)
    {
        const auto width = (float) step / 100.0f;
        const auto low = QuellmarRender::measureWidthLaw (width, 50.0);
        const auto high = QuellmarRender::measureWidthLaw (width, 2000.0);
        std::printf ("%5.2f  %.5f  %.5f  %.5f  %.5f\n", (double) width, low.midGain, low.sideGain, high.midGain, high.sideGain);
    }

    return 0;
}
