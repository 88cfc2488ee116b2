#include "StandardInput.h"

#include "SafeOutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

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

    owned = true;
    std::vector<char> chunk (1 << 16);

    for (;;)
    {
        const auto got = ::read (STDIN_FILENO, chunk.data(), chunk.size());

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return "reading standard input failed: " + juce::String (std::strerror (errno));

        if (got == 0)
            break;

        for (size_t done = 0; done < (size_t) got;)
        {
            const auto written = ::write (fd, chunk.data() + done, (size_t) got - done);

            if (written <= 0)
                return "cannot keep standard input in a temporary file: " + juce::String (std::strerror (errno));

            done += (size_t) written;
        }
    }

    ::lseek (fd, 0, SEEK_SET);
    return {};
}
}
