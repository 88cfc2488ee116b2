/*
 * Writes a result through a temporary file so the destination changes only on success. open()
 * creates either a hidden, uniquely named file beside the destination or, for standard output, an
 * unnamed one. write() or the raw descriptor fills it, and commit() renames it over the
 * destination or copies it to standard output; the destructor removes anything not committed. Each
 * named temporary file is also entered in a process-wide table of fixed slots, so
 * removeTemporaryFilesNow can unlink it from a signal handler without allocating.
 */
#include "SafeOutputFile.h"

#include <array>
#include <atomic>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuellmarRender
{
namespace fs = std::filesystem;

namespace
{
    /** The temporary files now open, for the signal handler to remove. A slot's name is
        written before the slot is marked in use, so the handler never reads half a name. */
    struct PendingFiles
    {
        // When all sixteen slots are taken, add returns -1; the file is still created, but the
        // handler does not know its name.
        static constexpr int numSlots = 16;
        std::array<std::atomic<bool>, numSlots> inUse {};
        // Fixed-size buffers, so the handler reads only plain memory and never a std::string.
        std::array<std::array<char, PATH_MAX>, numSlots> names {};

        int add (const fs::path& path)
        {
            const auto& text = path.native();

            // A name needs room for its terminating zero, so one of PATH_MAX bytes or more is not
            // registered.
            if (text.size() >= PATH_MAX)
                return -1;

            for (int slot = 0; slot < numSlots; ++slot)
            {
                if (inUse[(size_t) slot].load())
                    continue;

                // Claimed by copying first and flagging after; a race between two claimers is
                // settled by exchange.
                bool expected = false;
                std::memcpy (names[(size_t) slot].data(), text.c_str(), text.size() + 1);

                if (inUse[(size_t) slot].compare_exchange_strong (expected, true))
                    return slot;
            }

            return -1;
        }

        // A slot of -1, the result of a failed add, is ignored.
        void remove (int slot)
        {
            if (slot >= 0)
                inUse[(size_t) slot].store (false);
        }
    };

    // One table for the whole process, shared by every SafeOutputFile.
    PendingFiles& pendingFiles()
    {
        static PendingFiles files;
        return files;
    }

    juce::String quotedPath (const fs::path& path)
    {
        return juce::String (path.string()).quoted();
    }

    // Loops because write may take fewer bytes than asked; EINTR retries, and a zero-byte write
    // counts as failure so the loop cannot spin forever.
    bool writeAll (int fd, const char* data, size_t numBytes)
    {
        while (numBytes > 0)
        {
            const auto written = ::write (fd, data, numBytes);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            data += written;
            numBytes -= (size_t) written;
        }

        return true;
    }

}

CopyResult copyAll (int from, int to)
{
    // Copies in chunks of 64 KiB.
    std::vector<char> chunk (1 << 16);

    for (;;)
    {
        const auto got = ::read (from, chunk.data(), chunk.size());

        if (got < 0 && errno == EINTR)
            continue;

        // errno is left as read set it, for the caller's message.
        if (got < 0)
            return CopyResult::readFailed;

        if (got == 0)
            return CopyResult::done;

        if (! writeAll (to, chunk.data(), (size_t) got))
            return CopyResult::writeFailed;
    }
}

int openUnnamedTemporaryFile()
{
    const auto* folder = std::getenv ("TMPDIR");
    // An unset TMPDIR and an empty one both mean /tmp; O_TMPFILE then opens a file with no name in
    // that folder, so it is gone once closed, with mode 0600 meanwhile.
    const std::string dir = folder != nullptr && *folder != 0 ? folder : "/tmp";
    return ::open (dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

std::string temporaryNameFor (const std::string& name, const std::string& randomPart, size_t maxBytes)
{
    // The leading dot plus the suffix, exactly the bytes added around the kept name: with an
    // eight-character random part that is 23, so a 255-byte limit keeps names of up to 232 bytes
    // whole.
    const auto decoration = std::string (".") + ".quellmar-" + randomPart + ".tmp";
    auto kept = name;

    if (kept.size() + decoration.size() > maxBytes)
    {
        // If the decoration alone exceeds the limit, the name is dropped entirely.
        kept.resize (maxBytes > decoration.size() ? maxBytes - decoration.size() : 0);

        // Never end on half of a multi-byte character.
        while (! kept.empty() && (static_cast<unsigned char> (kept.back()) & 0xc0) == 0x80)
            kept.pop_back();

        // After the continuation bytes are stripped, a remaining lead byte (high bit set) goes
        // too, so a cut name ends on an ASCII byte or is empty; a two-byte character cut after its
        // first byte loses that byte.
        if (! kept.empty() && (static_cast<unsigned char> (kept.back()) & 0x80) != 0)
            kept.pop_back();
    }

    return "." + kept + ".quellmar-" + randomPart + ".tmp";
}

void removeTemporaryFilesNow() noexcept
{
    auto& files = pendingFiles();

    // Reads only atomics and fixed arrays and calls unlink, which is async-signal-safe; a slot
    // whose file was never created just makes unlink fail.
    for (int slot = 0; slot < PendingFiles::numSlots; ++slot)
        if (files.inUse[(size_t) slot].load())
            ::unlink (files.names[(size_t) slot].data());
}

//==============================================================================
SafeOutputFile::SafeOutputFile (const juce::File& destination)
{
    std::error_code error;
    const fs::path given (destination.getFullPathName().toStdString());

    // Resolving links here means the rename replaces the file the user pointed at, not the link.
    target = fs::weakly_canonical (given, error);

    // If resolving fails, the path is used as given.
    if (error)
        target = given;
}

SafeOutputFile::SafeOutputFile (StandardOutput)
    : toStandardOutput (true)
{
}

SafeOutputFile::~SafeOutputFile()
{
    // Covers every early exit, so a writer abandoned after open() leaves no temporary file behind.
    if (! committed)
        discard();
}

juce::String SafeOutputFile::open()
{
    if (toStandardOutput)
    {
        // Refused before anything is created, so audio data is never sent to a terminal.
        if (::isatty (STDOUT_FILENO))
            return "standard output is a terminal; send it to a file or a pipe";

        fd = openUnnamedTemporaryFile();
        return fd < 0 ? "cannot create a temporary file: " + juce::String (std::strerror (errno)) : juce::String();
    }

    if (auto what = describeIfNotRegular (target); what.isNotEmpty())
        return quotedPath (target) + " is " + what + ", not a regular file; use - to write to standard output";

    const auto folder = target.parent_path();
    std::error_code error;

    if (! fs::is_directory (folder, error))
        return "the folder " + quotedPath (folder) + " does not exist";

    // pathconf gives the folder's name limit, or -1 when there is none or the call fails; 255 is
    // then used.
    const auto maxName = ::pathconf (folder.c_str(), _PC_NAME_MAX);
    juce::Random random;

    // Random eight-hex-digit parts are tried up to 100 times; only a name clash (EEXIST) moves on
    // to another name.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = folder / temporaryNameFor (target.filename().string(),
                                                          juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8).toStdString(),
                                                          maxName > 0 ? (size_t) maxName : 255);
        // The name is registered before the file exists, so there is never a moment when the file
        // exists but a signal handler could not remove it.
        const auto slot = pendingFiles().add (candidate);

        // O_EXCL: the name is ours alone, even if another run picks the same one at once.
        fd = ::open (candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd < 0)
        {
            const auto reason = errno;
            // Unregistered on every failed attempt, so no slot stays held for a file that was
            // never made.
            pendingFiles().remove (slot);

            if (reason == EEXIST)
                continue;

            return "cannot write in " + quotedPath (folder) + ": " + juce::String (std::strerror (reason));
        }

        temporary = candidate;
        registration = slot;
        return {};
    }

    return "cannot find a free temporary name in " + quotedPath (folder);
}

bool SafeOutputFile::write (const void* data, size_t numBytes)
{
    // Fails without a descriptor: before a successful open(), or after commit or discard.
    return fd >= 0 && writeAll (fd, static_cast<const char*> (data), numBytes);
}

juce::String SafeOutputFile::commit (bool overwrite)
{
    // This also holds after a commit, which closes the descriptor, so a second commit reports it.
    if (fd < 0)
        return "nothing was written";

    if (toStandardOutput)
    {
        auto error = copyToStandardOutput();
        // The unnamed file is closed either way; committed is set only when the copy fully
        // succeeded.
        discard();
        committed = error.isEmpty();
        return error;
    }

    // A replaced file keeps its permissions; a new one gets the usual ones from the umask.
    struct stat existing {};

    // stat follows links, so these are the permissions of the file being replaced; the mask keeps
    // only the permission and special bits.
    if (overwrite && ::stat (target.c_str(), &existing) == 0 && S_ISREG (existing.st_mode))
        ::fchmod (fd, existing.st_mode & 07777);

    // close can report write errors delayed until now, so its result decides success; fd is set to
    // -1 first so discard does not close it twice.
    if (::close (std::exchange (fd, -1)) != 0)
    {
        const auto reason = juce::String (std::strerror (errno));
        discard();
        return "writing " + quotedPath (target) + " failed: " + reason;
    }

    // Checked again because the destination may have changed since open().
    if (auto what = describeIfNotRegular (target); what.isNotEmpty())
    {
        discard();
        return quotedPath (target) + " is " + what + ", not a regular file";
    }

    // pathIsTaken does not follow links, so even a dangling link at the destination counts as
    // existing.
    if (! overwrite && pathIsTaken (target))
    {
        discard();
        return quotedPath (target) + " already exists (use --force to replace it)";
    }

    std::error_code error;
    // The rename replaces the destination in one step, so a reader sees either the old file or the
    // complete new one.
    fs::rename (temporary, target, error);

    if (error)
    {
        discard();
        return "cannot move the result to " + quotedPath (target) + ": " + juce::String (error.message());
    }

    // Unregistered only once the rename has succeeded; until then a signal still removes the
    // temporary file.
    pendingFiles().remove (std::exchange (registration, -1));
    committed = true;
    return {};
}

juce::String SafeOutputFile::copyToStandardOutput()
{
    // The writes left the offset at the end of the file, so reading starts again from the
    // beginning.
    if (::lseek (fd, 0, SEEK_SET) != 0)
        return "cannot read back the temporary file: " + juce::String (std::strerror (errno));

    switch (copyAll (fd, STDOUT_FILENO))
    {
        case CopyResult::readFailed:   return "cannot read back the temporary file: " + juce::String (std::strerror (errno));
        case CopyResult::writeFailed:  return "writing to standard output failed: " + juce::String (std::strerror (errno));
        case CopyResult::done:         break;
    }

    return {};
}

void SafeOutputFile::discard()
{
    // Each step resets its field, so a second call does nothing more.
    if (fd >= 0)
        ::close (std::exchange (fd, -1));

    if (! temporary.empty())
    {
        std::error_code ignored;
        fs::remove (temporary, ignored);
        temporary.clear();
    }

    pendingFiles().remove (std::exchange (registration, -1));
}

//==============================================================================
bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    // equivalent reports an error when either path is missing, which makes the result false.
    return fs::equivalent (fs::path (a.getFullPathName().toStdString()),
                           fs::path (b.getFullPathName().toStdString()), error)
        && ! error;
}

bool pathIsTaken (const fs::path& path)
{
    std::error_code error;
    // symlink_status does not follow links; any error makes the result false.
    return fs::symlink_status (path, error).type() != fs::file_type::not_found && ! error;
}

juce::String describeIfNotRegular (const fs::path& path)
{
    // stat follows links, so a link is judged by what it names.
    struct stat info {};

    // A dangling link is left to the "already exists" check; nothing stands behind it.
    if (::stat (path.c_str(), &info) != 0 || S_ISREG (info.st_mode))
        return {};

    if (S_ISDIR (info.st_mode))   return "a folder";
    if (S_ISCHR (info.st_mode))   return "a character device";
    if (S_ISBLK (info.st_mode))   return "a block device";
    if (S_ISFIFO (info.st_mode))  return "a named pipe";
    if (S_ISSOCK (info.st_mode))  return "a socket";
    // Used for any kind that none of the tests above match.
    return "not a plain file";
}
}
