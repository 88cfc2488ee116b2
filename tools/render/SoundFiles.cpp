/*
 * Wraps the system audio file library for the renderer's stereo input and output. SoundInput opens
 * a path or a descriptor, and finishOpening turns away anything but two channels with a usable
 * rate and length. It then records the format name, the container and sample type when recognised,
 * any truncation found in the library's log, and the file's text tags; read hands out frames
 * afterwards. SoundOutput builds the library format from an OutputFormat, turns off the library's
 * clipping and copies tags, and only close() reports whether the whole write succeeded. Integer
 * samples use SampleConversion's single scale in both directions.
 */
#include "SoundFiles.h"

#include "SampleConversion.h"

#include <sndfile.h>
#include <unistd.h>

namespace QuellmarRender
{
namespace
{
    juce::String channelCount (int n)
    {
        return juce::String (n) + (n == 1 ? " channel" : " channels");
    }

    // WAVEX and RF64 count as WAV because the writer makes WAV itself, switching to RF64 when the
    // size needs it. Any other major type gives nothing, so that input container cannot be written
    // back.
    std::optional<Container> containerOf (int format)
    {
        switch (format & SF_FORMAT_TYPEMASK)
        {
            case SF_FORMAT_WAV: case SF_FORMAT_WAVEX: case SF_FORMAT_RF64:  return Container::wav;
            case SF_FORMAT_AIFF:                                            return Container::aiff;
            case SF_FORMAT_FLAC:                                            return Container::flac;
            default:                                                        return std::nullopt;
        }
    }

    // Signed and unsigned 8-bit map to the same depth. Double and compressed subtypes give
    // nothing; read then takes the float path, because the default SampleType is float.
    std::optional<SampleType> sampleTypeOf (int format)
    {
        switch (format & SF_FORMAT_SUBMASK)
        {
            case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8:  return SampleType { 8, false };
            case SF_FORMAT_PCM_16:                         return SampleType { 16, false };
            case SF_FORMAT_PCM_24:                         return SampleType { 24, false };
            case SF_FORMAT_PCM_32:                         return SampleType { 32, false };
            case SF_FORMAT_FLOAT:                          return SampleType { 32, true };
            default:                                       return std::nullopt;
        }
    }

    // Keeps only the first word of the library's name for the major type. If the library gives no
    // name, it falls back to "audio".
    juce::String majorFormatName (int format)
    {
        SF_FORMAT_INFO info {};
        info.format = format & SF_FORMAT_TYPEMASK;

        if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) != 0 || info.name == nullptr)
            return "audio";

        return juce::String (info.name).upToFirstOccurrenceOf (" ", false, false);
    }

    /** The library reads a file whose data chunk promises more than the file holds up to where
        it ends, and notes the mismatch in its log as "data : 192000 (should be 99956)". */
    juce::String findTruncation (SNDFILE* file)
    {
        // The length passed is one less than the zero-filled buffer, so the text stays
        // null-terminated even when the log fills it.
        std::vector<char> log (16384, 0);
        sf_command (file, SFC_GET_LOG_INFO, log.data(), (int) log.size() - 1);

        for (auto line : juce::StringArray::fromLines (juce::String (log.data())))
        {
            line = line.trim();

            // Only the data chunks of WAV ("data") and AIFF ("SSND") count, and only when the
            // library logged a correction.
            if (! (line.startsWith ("data") || line.startsWith ("SSND")) || ! line.contains ("(should be "))
                continue;

            // The promised size is the number after the colon; the held size is the number after
            // "(should be ". A file that holds more than its header promises is not reported.
            const auto promised = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
            const auto held = line.fromFirstOccurrenceOf ("(should be ", false, false).getLargeIntValue();

            if (promised > held)
                return "its header promises " + juce::String (promised) + " bytes of audio, but the file holds "
                     + juce::String (held) + "; only those were rendered";
        }

        return {};
    }

    // Float is always 32-bit float. 8-bit WAV is written unsigned and other 8-bit files signed.
    // Any integer depth other than 8, 16 or 24 becomes 32-bit PCM.
    int writeSubtype (const OutputFormat& format)
    {
        if (format.sampleType.isFloat)
            return SF_FORMAT_FLOAT;

        switch (format.sampleType.bits)
        {
            case 8:   return format.container == Container::wav ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
            case 16:  return SF_FORMAT_PCM_16;
            case 24:  return SF_FORMAT_PCM_24;
            default:  return SF_FORMAT_PCM_32;
        }
    }

    int writeMajor (const OutputFormat& format, std::int64_t expectedFrames)
    {
        switch (format.container)
        {
            case Container::aiff:  return SF_FORMAT_AIFF;
            case Container::flac:  return SF_FORMAT_FLAC;
            case Container::wav:   break;
        }

        // A plain WAV counts its bytes in 32 bits; past that (with room for the header) only RF64 holds it.
        const auto bytes = expectedFrames * 2 * (format.sampleType.bits / 8);
        return bytes > 0xffffffffLL - (1 << 20) ? SF_FORMAT_RF64 : SF_FORMAT_WAV;
    }
}

juce::String containerName (Container container)
{
    switch (container)
    {
        case Container::aiff:  return "AIFF";
        case Container::flac:  return "FLAC";
        case Container::wav:   break;
    }

    return "WAV";
}

juce::String extensionFor (Container container)
{
    return containerName (container).toLowerCase();
}

juce::String OutputFormat::describe() const
{
    return containerName (container) + " " + juce::String (sampleType.bits) + "-bit" + (sampleType.isFloat ? " float" : "");
}

//==============================================================================
SoundInput::~SoundInput()
{
    if (file != nullptr)
        sf_close (file);
}

// The existence and folder checks come before the library so the messages are clearer. After a
// failed open, access() tells a permission problem (with its errno text) apart from content the
// library cannot parse.
juce::String SoundInput::open (const juce::File& path)
{
    const auto name = path.getFullPathName().quoted();

    if (! path.exists())
        return name + " does not exist";

    if (path.isDirectory())
        return name + " is a folder, not an audio file";

    SF_INFO info {};
    file = sf_open (path.getFullPathName().toRawUTF8(), SFM_READ, &info);

    if (file == nullptr)
    {
        if (::access (path.getFullPathName().toRawUTF8(), R_OK) != 0)
            return "cannot read " + name + ": " + juce::String (std::strerror (errno));

        return name + " is not an audio file that can be read (" + juce::String (sf_strerror (nullptr)) + ")";
    }

    sampleRate = info.samplerate;
    numFrames = info.frames;
    return finishOpening (name, info.channels, info.format);
}

juce::String SoundInput::openDescriptor (int fd, const juce::String& displayName)
{
    SF_INFO info {};
    // SF_FALSE keeps the library from closing fd when the handle closes, so the descriptor stays
    // the caller's.
    file = sf_open_fd (fd, SFM_READ, &info, SF_FALSE);

    if (file == nullptr)
        return displayName + " is not an audio file that can be read (" + juce::String (sf_strerror (nullptr)) + ")";

    sampleRate = info.samplerate;
    numFrames = info.frames;
    return finishOpening (displayName, info.channels, info.format);
}

juce::String SoundInput::finishOpening (const juce::String& name, int channels, int format)
{
    // On these errors the handle stays open; the destructor closes it.
    if (channels != 2)
        return name + " has " + channelCount (channels) + ": Quellmar processes stereo files only";

    if (! (sampleRate > 0.0) || numFrames < 0)
        return name + " has no usable sample rate or length";

    formatName = majorFormatName (format);
    container = containerOf (format);
    sampleType = sampleTypeOf (format);
    truncation = findTruncation (file);

    // Every string id in the library's range is tried, and empty strings are skipped.
    for (int id = SF_STR_FIRST; id <= SF_STR_LAST; ++id)
        if (const auto* text = sf_get_string (file, id); text != nullptr && *text != 0)
            tags.push_back ({ id, text });

    return {};
}

int SoundInput::read (float* interleaved, std::int32_t* integers, int numFramesToRead)
{
    // The float path is used when there is no integer buffer, or when the type is float or
    // unknown. Otherwise `integers` must hold 2 * numFramesToRead values.
    if (integers == nullptr || sampleType.value_or (SampleType {}).isFloat)
        return (int) sf_readf_float (file, interleaved, numFramesToRead);

    // Integers come exactly as stored; the floats are made from them with the one scale
    // the writer quantises with.
    const auto got = (int) sf_readf_int (file, integers, numFramesToRead);

    for (int i = 0; i < got * 2; ++i)
        interleaved[i] = integerToFloat (integers[i]);

    return got;
}

//==============================================================================
SoundOutput::~SoundOutput()
{
    if (file != nullptr)
        sf_close (file);
}

juce::String SoundOutput::open (int fd, const OutputFormat& format, double sampleRate, std::int64_t expectedFrames,
                                const std::vector<Tag>& tags)
{
    SF_INFO info {};
    // The rate is truncated to int, and the check below compares it back. For example, 44100.5
    // becomes 44100, which differs, so a fractional rate is refused.
    info.samplerate = (int) sampleRate;
    info.channels = 2;
    info.format = writeMajor (format, expectedFrames) | writeSubtype (format);

    if (! sf_format_check (&info) || (double) info.samplerate != sampleRate)
        return "cannot write " + format.describe() + " at " + juce::String (sampleRate, 0) + " Hz";

    // SF_FALSE leaves fd open after sf_close; the caller owns it.
    file = sf_open_fd (fd, SFM_WRITE, &info, SF_FALSE);

    if (file == nullptr)
        return "cannot write " + format.describe() + ": " + juce::String (sf_strerror (nullptr));

    // Conversion happens here, not in the library: it never scales or clips on its own.
    sf_command (file, SFC_SET_CLIPPING, nullptr, SF_FALSE);

    for (const auto& tag : tags)
        sf_set_string (file, tag.id, tag.text.c_str());

    return {};
}

bool SoundOutput::writeFloat (const float* interleaved, int numFrames)
{
    // A short write counts as failure, since only a full count returns true.
    return sf_writef_float (file, interleaved, numFrames) == numFrames;
}

bool SoundOutput::writeIntegers (const std::int32_t* interleaved, int numFrames)
{
    return sf_writef_int (file, interleaved, numFrames) == numFrames;
}

juce::String SoundOutput::close()
{
    if (file == nullptr)
        return "nothing was written";

    // The error is taken before sf_close frees the handle. An earlier write error is reported in
    // preference to the close status. Setting file to null keeps the destructor from closing
    // twice, and a second close() then says nothing was written.
    const auto error = sf_error (file);
    const auto status = sf_close (file);
    file = nullptr;

    if (error != SF_ERR_NO_ERROR || status != 0)
        return juce::String (sf_error_number (error != SF_ERR_NO_ERROR ? error : status));

    return {};
}
}
