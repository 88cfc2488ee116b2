/*
 * Gives the audio library a standard input it can seek in. A regular file is used in place;
 * anything else is copied to an unnamed temporary file that this object owns and closes.
 */
#include "StandardInput.h"

#include "SafeOutputFile.h"

#include <sys/stat.h>
#include <unistd.h>


namespace QuellmarRender
{
StandardInput::~StandardInput()
{
    if (owned)
        ::close (fd);
}

juce::String StandardInput::open()
{
    if (::isatty (STDIN_FILENO))
        return "standard input is a terminal; send an audio file to it";

    struct stat info {};

    if (::fstat (STDIN_FILENO, &info) == 0 && S_ISREG (info.st_mode))
    {
        fd = STDIN_FILENO;
        return {};
    }

    fd = openUnnamedTemporaryFile();

    if (fd < 0)
        return "cannot create a temporary file for standard input: " + juce::String (std::strerror (errno));

    // Ownership is set before copying, so the destructor also closes the temporary after a failed
    // copy.
    owned = true;

    switch (copyAll (STDIN_FILENO, fd))
    {
        case CopyResult::readFailed:   return "reading standard input failed: " + juce::String (std::strerror (errno));
        case CopyResult::writeFailed:  return "cannot keep standard input in a temporary file: " + juce::String (std::strerror (errno));
        case CopyResult::done:         break;
    }

    ::lseek (fd, 0, SEEK_SET);
    return {};
}
}
