/*
 * Prints a 40-cell bar over one terminal line through the given callback; show redraws only when
 * the whole percentage changes, and clear blanks the line only if something was drawn.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace QuellmarRender
{
    /** A one-line bar redrawn in place on a terminal, only when the percentage moves. */
    class ProgressBar
    {
    public:
        explicit ProgressBar (std::function<void (const juce::String&)> printTo) : print (std::move (printTo)) {}

        void show (double fraction)
        {
            /* A fraction of 0.257 truncates to 25 and fills 25 * 40 / 100 = 10 cells; fractions
               outside 0 to 1 are clamped. */
            const auto percent = juce::jlimit (0, 100, (int) (fraction * 100.0));

            if (percent == lastPercent)
                return;

            lastPercent = percent;
            const auto filled = percent * width / 100;
            print ("\rrendering [" + juce::String::repeatedString ("#", filled)
                   + juce::String::repeatedString ("-", width - filled) + "] "
                   + juce::String (percent).paddedLeft (' ', 3) + "%");
        }

        void clear()
        {
            /* The blank run, width + 17, is the exact length of a drawn line: 11 for the opening
               word and bracket, 2 for the closing bracket and space, 3 for the padded percentage
               and 1 for the percent sign. */
            if (lastPercent >= 0)
                print ("\r" + juce::String::repeatedString (" ", width + 17) + "\r");
        }

    private:
        static constexpr int width = 40;
        std::function<void (const juce::String&)> print;
        /* -1 means nothing has been printed, so the first show always prints and clear does
           nothing before it. */
        int lastPercent = -1;
    };
}
