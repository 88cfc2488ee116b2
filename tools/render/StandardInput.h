#pragma once

#include <juce_core/juce_core.h>

namespace QuellmarRender
{
    /** Standard input as a file the audio library can seek in: itself when it is a regular file,
        otherwise everything it carries, copied to an unnamed temporary file first. */
    class StandardInput
    {
    public:
        StandardInput() = default;
        ~StandardInput();

        /** Returns an error line, empty on success. */
        juce::String open();

        int getDescriptor() const noexcept  { return fd; }

    private:
        int fd = -1;
        bool owned = false;

        JUCE_DECLARE_NON_COPYABLE (StandardInput)
    };
}
