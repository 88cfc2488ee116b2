#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <memory>

namespace QuellmarRender
{
    /** Writes a file so that the destination only ever holds a complete result: everything goes
        to a hidden temporary file beside it, which is renamed into place by commit(). Until then
        the destination is untouched, and a writer destroyed without commit() removes its
        temporary file. A destination that is a symbolic link is written through to what it names.
    */
    class SafeOutputFile
    {
    public:
        explicit SafeOutputFile (const juce::File& destination);
        ~SafeOutputFile();

        /** Creates the temporary file; returns an error text, empty on success. */
        juce::String open();

        /** A stream into the temporary file that is not owned by whoever takes it, so that an
            audio writer can delete it while this object still sees every write error. */
        std::unique_ptr<juce::OutputStream> createStream();

        /** Flushes, then renames the temporary file over the destination. Without overwrite an
            existing destination is refused. Returns an error text, empty on success. */
        juce::String commit (bool overwrite);

        const std::filesystem::path& getTarget() const noexcept     { return target; }
        const std::filesystem::path& getTemporary() const noexcept  { return temporary; }

    private:
        class Stream;

        std::filesystem::path target, temporary;
        std::unique_ptr<juce::FileOutputStream> file;
        bool writeFailed = false, committed = false;

        void discard();

        JUCE_DECLARE_NON_COPYABLE (SafeOutputFile)
    };

    /** True when both paths exist and name the same file, through links or other spellings. */
    bool isSameFile (const juce::File& a, const juce::File& b);

    /** True when something, even a dangling symbolic link, stands at this path. */
    bool pathIsTaken (const std::filesystem::path& path);
}
