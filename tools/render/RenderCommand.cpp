#include "RenderCommand.h"

#include "AudioFiles.h"
#include "Automation.h"
#include "OfflineRender.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "RenderReport.h"
#include "SafeOutputFile.h"
#include "StateBlob.h"

namespace QuellmarRender
{
namespace
{
    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    /** A one-line bar redrawn in place, only when the percentage moves. */
    class ProgressBar
    {
    public:
        explicit ProgressBar (Console& consoleToUse) : console (consoleToUse) {}

        void show (double fraction)
        {
            const auto percent = juce::jlimit (0, 100, (int) (fraction * 100.0));

            if (percent == lastPercent)
                return;

            lastPercent = percent;
            const auto filled = percent * width / 100;
            console.err ("\rrendering [" + juce::String::repeatedString ("#", filled)
                         + juce::String::repeatedString ("-", width - filled) + "] "
                         + juce::String (percent).paddedLeft (' ', 3) + "%");
        }

        void clear()
        {
            if (lastPercent >= 0)
                console.err ("\r" + juce::String::repeatedString (" ", width + 17) + "\r");
        }

    private:
        static constexpr int width = 40;
        Console& console;
        int lastPercent = -1;
    };

    /** Everything the render needs, gathered and checked before any audio is touched. */
    struct Job
    {
        juce::File input, output, state, saveState, automationFile;
        Automation automation;
        juce::MemoryBlock stateBlob;
    };

    juce::String checkFiles (const RenderOptions& options, Job& job)
    {
        job.input = resolve (options.inputPath);
        job.output = resolve (options.outputPath);

        if (options.statePath.isNotEmpty())       job.state = resolve (options.statePath);
        if (options.saveStatePath.isNotEmpty())   job.saveState = resolve (options.saveStatePath);
        if (options.automationPath.isNotEmpty())  job.automationFile = resolve (options.automationPath);

        // Outputs may never replace what this run reads: a slip of the fingers would destroy it.
        const std::pair<juce::File, const char*> readFiles[] { { job.input, "the input" },
                                                               { job.state, "the --state file" },
                                                               { job.automationFile, "the --automation file" } };
        const std::pair<juce::File, const char*> writtenFiles[] { { job.output, "the output" },
                                                                  { job.saveState, "the --save-state file" } };

        for (const auto& [written, writtenName] : writtenFiles)
        {
            if (written == juce::File())
                continue;

            if (written.isDirectory())
                return written.getFullPathName().quoted() + " is a folder";

            for (const auto& [read, readName] : readFiles)
            {
                // The --state file may be rewritten by --save-state: that is how a state is updated.
                if (read != juce::File() && ! (read == job.state && written == job.saveState) && isSameFile (read, written))
                    return juce::String (writtenName) + " " + written.getFullPathName().quoted() + " is the same file as "
                         + readName + " " + read.getFullPathName().quoted();
            }

            if (! options.force && pathIsTaken (written.getFullPathName().toStdString()))
                return written.getFullPathName().quoted() + " already exists (use --force to replace it)";
        }

        if (job.saveState != juce::File()
            && SafeOutputFile (job.output).getTarget() == SafeOutputFile (job.saveState).getTarget())
            return "the output and the --save-state file are the same file";

        return {};
    }

    juce::String loadAutomation (Job& job)
    {
        if (job.automationFile == juce::File())
            return {};

        const auto name = job.automationFile.getFullPathName().quoted();

        if (! job.automationFile.existsAsFile())
            return name + " does not exist";

        juce::FileInputStream stream (job.automationFile);

        if (stream.failedToOpen())
            return "cannot read " + name + ": " + stream.getStatus().getErrorMessage();

        const auto error = job.automation.parse (stream.readEntireStreamAsString());
        return error.isEmpty() ? juce::String() : name + ", " + error;
    }

    juce::String applySettings (const RenderOptions& options, const Job& job, QuellmarAudioProcessor& processor)
    {
        if (job.state != juce::File())
        {
            const auto name = job.state.getFullPathName().quoted();
            juce::MemoryBlock blob;

            if (! job.state.existsAsFile())
                return name + " does not exist";

            if (! job.state.loadFileAsData (blob))
                return "cannot read " + name;

            // The plug-in ignores a blob it cannot use, as a host expects; here that would
            // silently render with other settings than the user asked for.
            const auto xml = StateBlob::read (blob.getData(), (int) juce::jmin (blob.getSize(), (size_t) std::numeric_limits<int>::max()));

            if (xml == nullptr || ! xml->hasTagName (processor.parameters.state.getType().toString()))
                return name + " is not a usable Quellmar state file";

            processor.setStateInformation (blob.getData(), (int) blob.getSize());
        }

        if (options.width.has_value())
            setPlainValue (processor, ParameterIDs::width, *options.width);

        if (options.enabled.has_value())
            setPlainValue (processor, ParameterIDs::enabled, *options.enabled ? 1.0f : 0.0f);

        return {};
    }

    /** Writes the state blob to its temporary file now, so that a folder it cannot go to fails
        the run before the audio is rendered; commit() puts it in place afterwards. */
    juce::String prepareState (SafeOutputFile& file, const juce::MemoryBlock& blob)
    {
        if (auto error = file.open(); error.isNotEmpty())
            return error;

        if (auto stream = file.createStream(); ! stream->write (blob.getData(), blob.getSize()))
            return "writing " + juce::String (file.getTarget().string()).quoted() + " failed";

        return {};
    }
}

int runRender (const RenderOptions& options, Console& console)
{
    const auto fail = [&console] (const juce::String& message)
    {
        console.err ("quellmar-render: error: " + message + "\n");
        return exitFailed;
    };

    Job job;

    if (auto error = checkFiles (options, job); error.isNotEmpty())
        return fail (error);

    AudioFiles files;
    auto input = files.openStereoInput (job.input);

    if (input.error.isNotEmpty())
        return fail (input.error);

    const auto outputChoice = files.chooseOutput (input, options.sameFormat, job.output);

    if (outputChoice.error.isNotEmpty())
        return fail (outputChoice.error);

    if (auto error = loadAutomation (job); error.isNotEmpty())
        return fail (error);

    QuellmarAudioProcessor processor;

    if (auto error = applySettings (options, job, processor); error.isNotEmpty())
        return fail (error);

    // The state of the settings as given, before any automation moves them.
    juce::MemoryBlock stateToSave;
    processor.getStateInformation (stateToSave);

    RenderReport report;
    report.inputPath = options.inputPath;
    report.outputPath = options.outputPath;
    report.automationPath = options.automationPath;
    report.outputFormat = outputChoice.describe();
    report.outputIsFloat = outputChoice.isFloat();
    report.sampleRate = input.reader->sampleRate;
    report.numSamples = input.reader->lengthInSamples;
    report.width = processor.parameters.getRawParameterValue (ParameterIDs::width.getParamID())->load();
    report.enabled = processor.parameters.getRawParameterValue (ParameterIDs::enabled.getParamID())->load() > 0.5f;
    report.blockSize = options.blockSize;

    std::optional<SafeOutputFile> savedState;

    if (job.saveState != juce::File())
        if (auto error = prepareState (savedState.emplace (job.saveState), stateToSave); error.isNotEmpty())
            return fail (error);

    SafeOutputFile output (job.output);

    if (auto error = output.open(); error.isNotEmpty())
        return fail (error);

    {
        auto stream = output.createStream();
        auto writer = AudioFiles::createWriter (outputChoice, stream, *input.reader);

        if (writer == nullptr)
            return fail ("cannot write " + outputChoice.describe() + " at " + juce::String (input.reader->sampleRate, 0) + " Hz");

        ProgressBar progress (console);
        OfflineRender render;
        render.blockSize = options.blockSize;
        render.automation = options.automationPath.isNotEmpty() ? &job.automation : nullptr;
        render.onProgress = [&] (double fraction)
        {
            if (console.errIsTerminal)
                progress.show (fraction);

            return console.stopRequested == nullptr || ! console.stopRequested();
        };

        auto result = render.run (processor, *input.reader, *writer);
        progress.clear();

        if (result.error.isNotEmpty())
            return fail (result.error);

        report.before = result.before;
        report.after = result.after;
    }   // the writer finishes the file's header as it goes

    if (auto error = output.commit (options.force); error.isNotEmpty())
        return fail (error);

    if (savedState.has_value())
        if (auto error = savedState->commit (options.force); error.isNotEmpty())
            return fail (error);

    console.out (options.json ? report.toJson() : report.toText());
    return exitOk;
}

int runCommandLine (const juce::StringArray& args, Console& console)
{
    const auto parsed = parseArguments (args);

    if (parsed.options.showHelp)
    {
        console.out (usageText());
        return exitOk;
    }

    if (! parsed.ok())
    {
        console.err ("quellmar-render: error: " + parsed.error + " (see --help)\n");
        return exitUsage;
    }

    return runRender (parsed.options, console);
}
}
