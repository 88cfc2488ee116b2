#include "SafeOutputFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace QuellmarRender
{
namespace fs = std::filesystem;

//==============================================================================
class SafeOutputFile::Stream final : public juce::OutputStream
{
public:
    explicit Stream (SafeOutputFile& ownerToUse) : owner (ownerToUse) {}

    void flush() override                         { owner.file->flush(); }
    bool setPosition (juce::int64 pos) override   { return record (owner.file->setPosition (pos)); }
    juce::int64 getPosition() override            { return owner.file->getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        return record (owner.file->write (data, numBytes));
    }

    bool writeRepeatedByte (juce::uint8 byte, size_t numBytes) override
    {
        return record (owner.file->writeRepeatedByte (byte, numBytes));
    }

private:
    bool record (bool ok)
    {
        owner.writeFailed = owner.writeFailed || ! ok;
        return ok;
    }

    SafeOutputFile& owner;
};

//==============================================================================
SafeOutputFile::SafeOutputFile (const juce::File& destination)
{
    std::error_code error;
    const fs::path given (destination.getFullPathName().toStdString());

    // Resolving links here means the rename replaces the file the user pointed at, not the link.
    target = fs::weakly_canonical (given, error);

    if (error)
        target = given;
}

SafeOutputFile::~SafeOutputFile()
{
    if (! committed)
        discard();
}

juce::String SafeOutputFile::open()
{
    const auto folder = target.parent_path();
    std::error_code error;

    if (! fs::is_directory (folder, error))
        return "the folder " + juce::String (folder.string()).quoted() + " does not exist";

    juce::Random random;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto name = "." + target.filename().string() + ".quellmar-"
                          + juce::String::toHexString (random.nextInt()).toStdString() + ".tmp";
        const auto candidate = folder / name;

        // O_EXCL: the name is ours alone, even if another run picks the same one at once.
        const auto fd = ::open (candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return "cannot write in " + juce::String (folder.string()).quoted() + ": " + juce::String (std::strerror (errno));
        }

        ::close (fd);
        temporary = candidate;
        file = std::make_unique<juce::FileOutputStream> (juce::File (juce::String (temporary.string())));

        if (file->failedToOpen())
        {
            const auto message = file->getStatus().getErrorMessage();
            discard();
            return "cannot write " + juce::String (temporary.string()).quoted() + ": " + message;
        }

        return {};
    }

    return "cannot find a free temporary name in " + juce::String (folder.string()).quoted();
}

std::unique_ptr<juce::OutputStream> SafeOutputFile::createStream()
{
    jassert (file != nullptr);
    return std::make_unique<Stream> (*this);
}

juce::String SafeOutputFile::commit (bool overwrite)
{
    if (file == nullptr)
        return "nothing was written";

    file->flush();
    const auto status = file->getStatus();
    file.reset();

    if (writeFailed || status.failed())
    {
        const auto reason = status.failed() ? status.getErrorMessage() : juce::String ("the disk may be full");
        discard();
        return "writing " + juce::String (target.string()).quoted() + " failed: " + reason;
    }

    if (! overwrite && pathIsTaken (target))
    {
        discard();
        return juce::String (target.string()).quoted() + " already exists (use --force to replace it)";
    }

    std::error_code error;
    fs::rename (temporary, target, error);

    if (error)
    {
        discard();
        return "cannot move the result to " + juce::String (target.string()).quoted() + ": " + juce::String (error.message());
    }

    committed = true;
    return {};
}

void SafeOutputFile::discard()
{
    file.reset();

    if (! temporary.empty())
    {
        std::error_code ignored;
        fs::remove (temporary, ignored);
        temporary.clear();
    }
}

//==============================================================================
bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    return fs::equivalent (fs::path (a.getFullPathName().toStdString()),
                           fs::path (b.getFullPathName().toStdString()), error)
        && ! error;
}

bool pathIsTaken (const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status (path, error).type() != fs::file_type::not_found && ! error;
}
}
