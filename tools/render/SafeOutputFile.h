#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace QuellmarRender
{
    /** Writes a file so that the destination only ever holds a complete result: everything goes
        to a hidden temporary file beside it, which is renamed into place by commit(). Until then
        the destination is untouched, and a writer destroyed without commit() removes its
        temporary file. A destination that is a symbolic link is written through to what it names;
        one that is not a regular file (a device, a pipe) is refused. Standard output gets the
        complete result copied to it on commit(), from an unnamed temporary file.
    */
    class SafeOutputFile
    {
    public:
        explicit SafeOutputFile (const juce::File& destination);

        /** Writes to standard output instead of a file. */
        static constexpr struct StandardOutput {} standardOutput {};
        explicit SafeOutputFile (StandardOutput);

        ~SafeOutputFile();

        /** Creates the temporary file; returns an error text, empty on success. */
        juce::String open();

        /** The temporary file's descriptor, open for reading and writing. */
        int getDescriptor() const noexcept  { return fd; }

        /** Writes all of data; returns false on failure. */
        bool write (const void* data, size_t numBytes);

        /** Renames the temporary file over the destination (keeping the replaced file's
            permissions), or copies it to standard output. Without overwrite an existing
            destination is refused. Returns an error text, empty on success. */
        juce::String commit (bool overwrite);

        const std::filesystem::path& getTarget() const noexcept     { return target; }
        const std::filesystem::path& getTemporary() const noexcept  { return temporary; }

    private:
        std::filesystem::path target, temporary;
        bool toStandardOutput = false;
        int fd = -1, registration = -1;
        bool committed = false;

        juce::String copyToStandardOutput();
        void discard();

        JUCE_DECLARE_NON_COPYABLE (SafeOutputFile)
    };

    /** True when both paths exist and name the same file, through links or other spellings. */
    bool isSameFile (const juce::File& a, const juce::File& b);

    /** True when something, even a dangling symbolic link, stands at this path. */
    bool pathIsTaken (const std::filesystem::path& path);

    /** Empty when the path is free or names (through links) a regular file; otherwise what it
        is instead: "a character device", "a named pipe", ... */
    juce::String describeIfNotRegular (const std::filesystem::path& path);

    /** A name for a temporary file beside `name` that fits in maxBytes: the original name cut
        short where needed (at a character boundary), with a random part. */
    std::string temporaryNameFor (const std::string& name, const std::string& randomPart, size_t maxBytes);

    enum class CopyResult { done, readFailed, writeFailed };

    /** Copies from one descriptor to another until the first one ends; errno tells what failed. */
    CopyResult copyAll (int from, int to);

    /** An unnamed file in the temporary folder (TMPDIR or /tmp), open for reading and writing:
        nothing is left behind whatever happens. -1 on failure, with errno set. */
    int openUnnamedTemporaryFile();

    /** Removes every temporary file still open, from a signal handler: only async-signal-safe calls. */
    void removeTemporaryFilesNow() noexcept;
}
