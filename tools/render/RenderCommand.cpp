/*
 * Runs one render from the command line: checks every path, opens the input, chooses the output
 * format, loads automation and settings into a processor, renders while gathering traces for the
 * picture if one is wanted, then commits files and prints the report. The order matters: every
 * check that can fail runs before rendering, outputs go through SafeOutputFile and are committed
 * only after the render succeeds, and the picture comes last so its failure never costs the audio.
 * Job carries the resolved paths and parsed automation between these steps. runCommandLine parses
 * the arguments and dispatches to renderOne or to the batch render.
 */
#include "RenderCommand.h"

#include "BatchRender.h"
#include "OfflineRender.h"
#include "OutputFormatChoice.h"
#include "ParameterIDs.h"
#include "PictureFile.h"
#include "PlotPainter.h"
#include "PluginProcessor.h"
#include "ProgressBar.h"
#include "RenderReport.h"
#include "SafeOutputFile.h"
#include "StandardInput.h"
#include "StateFile.h"

namespace QuellmarRender
{
namespace
{
    // Relative paths are taken against the current working directory.
    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    /** Everything the render needs, gathered and checked before any audio is touched. */
    struct Job
    {
        // A default juce::File stands for a path that was not given; checkFiles and the later
        // steps test against it.
        bool fromStandardInput = false, toStandardOutput = false;
        juce::File input, output, state, saveState, automationFile, picture;
        // Filled by loadAutomation from automationFile; stays empty when no file was given.
        Automation automation;
    };

    // Resolves every path into job and returns the first problem as a sentence, or an empty string
    // when all paths pass.
    juce::String checkFiles (const RenderOptions& options, const juce::String& inputPath, const juce::String& outputPath,
                             const juce::String& picturePath, Job& job)
    {
        job.fromStandardInput = inputPath == "-";
        job.toStandardOutput = outputPath == "-";

        if (! job.fromStandardInput)   job.input = resolve (inputPath);
        if (! job.toStandardOutput)    job.output = resolve (outputPath);

        if (options.statePath.isNotEmpty())       job.state = resolve (options.statePath);
        if (options.saveStatePath.isNotEmpty())   job.saveState = resolve (options.saveStatePath);
        if (options.automationPath.isNotEmpty())  job.automationFile = resolve (options.automationPath);
        if (picturePath.isNotEmpty())             job.picture = resolve (picturePath);

        // What is missing is the first thing to say, before anything about the output.
        if (! job.fromStandardInput && ! job.input.exists())
            return job.input.getFullPathName().quoted() + " does not exist";

        // Outputs may never replace what this run reads: a slip of the fingers would destroy it.
        const std::pair<juce::File, const char*> readFiles[] { { job.input, "the input" },
                                                               { job.state, "the --state file" },
                                                               { job.automationFile, "the --automation file" } };
        const std::pair<juce::File, const char*> writtenFiles[] { { job.output, "the output" },
                                                                  { job.saveState, "the --save-state file" },
                                                                  { job.picture, "the --plot picture" } };

        // Each output is checked in turn: not a folder, not a device or pipe, not one of the files
        // read, and not already there unless force is set.
        for (const auto& [written, writtenName] : writtenFiles)
        {
            // Outputs not asked for are skipped; standard output leaves job.output default, so it
            // is skipped too.
            if (written == juce::File())
                continue;

            if (written.isDirectory())
                return written.getFullPathName().quoted() + " is a folder";

            // Devices and pipes are never replaced by a file: "-" is the way to standard output.
            if (auto what = describeIfNotRegular (written.getFullPathName().toStdString()); what.isNotEmpty())
                return written.getFullPathName().quoted() + " is " + what + ", not a regular file; use - to write to standard output";

            // Read files that were not given are skipped, and the comparison goes through
            // isSameFile rather than comparing paths.
            for (const auto& [read, readName] : readFiles)
            {
                // The --state file may be rewritten by --save-state: that is how a state is updated.
                if (read != juce::File() && ! (read == job.state && written == job.saveState) && isSameFile (read, written))
                    return juce::String (writtenName) + " " + written.getFullPathName().quoted() + " is the same file as "
                         + readName + " " + read.getFullPathName().quoted();
            }

            // Without force, an existing path is refused here, before anything is rendered.
            if (! options.force && pathIsTaken (written.getFullPathName().toStdString()))
                return written.getFullPathName().quoted() + " already exists (use --force to replace it)";
        }

        // Each of the three pairs of outputs is compared by the target SafeOutputFile would write,
        // so two spellings of one path are caught before either is written.
        for (size_t i = 0; i < std::size (writtenFiles); ++i)
            for (auto j = i + 1; j < std::size (writtenFiles); ++j)
                if (writtenFiles[i].first != juce::File() && writtenFiles[j].first != juce::File()
                    && SafeOutputFile (writtenFiles[i].first).getTarget() == SafeOutputFile (writtenFiles[j].first).getTarget())
                    return juce::String (writtenFiles[i].second) + " and " + writtenFiles[j].second + " are the same file";

        // The picture is written last, after the audio: a missing folder must not wait until then.
        if (job.picture != juce::File() && ! job.picture.getParentDirectory().isDirectory())
            return "the folder of the --plot picture " + job.picture.getFullPathName().quoted() + " does not exist";

        return {};
    }

    // Returns an empty string both when no file was given and when it parsed; a parse error is
    // prefixed with the quoted file name.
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

    /** Automation that cannot change anything is most likely a mistake in the file. */
    void noteIdleAutomation (const Job& job, const RenderReport& report, juce::StringArray& notes)
    {
        if (job.automationFile == juce::File())
            return;

        const auto& points = job.automation.getPoints();
        const auto seconds = (double) report.numSamples / report.sampleRate;
        const auto name = "the --automation file " + job.automationFile.getFileName().quoted();

        // Notes an empty file, or a first point at or after the end of the audio; numSamples is by
        // then the count actually rendered, and the end check is skipped for empty audio.
        if (points.empty())
            notes.add (name + " holds no points; the width stays " + juce::String (report.width, 2) + " throughout");
        else if (report.numSamples > 0 && points.front().seconds >= seconds)
            notes.add (name + " starts at " + juce::String (points.front().seconds) + " s, after the input ends ("
                       + juce::String (seconds, 3) + " s); it changes nothing");
    }

    // The state file is applied first, so options.width and options.enabled override what it
    // holds; a failed load returns before either is set.
    juce::String applySettings (const RenderOptions& options, const Job& job, QuellmarAudioProcessor& processor,
                                juce::StringArray& notes)
    {
        if (job.state != juce::File())
            if (auto error = loadStateFile (job.state, processor, notes); error.isNotEmpty())
                return error;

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

        if (! file.write (blob.getData(), blob.getSize()))
            return "writing " + juce::String (file.getTarget().string()).quoted() + " failed: " + juce::String (std::strerror (errno));

        return {};
    }
}

int renderOne (const RenderOptions& options, const juce::String& inputPath, const juce::String& outputPath,
               const juce::String& picturePath, Console& console)
{
    // Every failure prints one error line and returns exitFailed; usage errors are handled in
    // runCommandLine instead.
    const auto fail = [&console] (const juce::String& message)
    {
        console.err ("quellmar-render: error: " + message + "\n");
        return exitFailed;
    };

    Job job;

    if (auto error = checkFiles (options, inputPath, outputPath, picturePath, job); error.isNotEmpty())
        return fail (error);

    StandardInput standardInput;
    SoundInput input;

    // Standard input is opened through StandardInput and read by its descriptor; a named input is
    // opened directly.
    if (job.fromStandardInput)
    {
        if (auto error = standardInput.open(); error.isNotEmpty())
            return fail (error);

        if (auto error = input.openDescriptor (standardInput.getDescriptor(), "standard input"); error.isNotEmpty())
            return fail (error);
    }
    else if (auto error = input.open (job.input); error.isNotEmpty())
    {
        return fail (error);
    }

    OutputFormat format;

    // The format is chosen only once the input is open, because the input is passed to the choice.
    if (auto error = chooseOutputFormat (options, input, outputPath, format); error.isNotEmpty())
        return fail (error);

    if (auto error = loadAutomation (job); error.isNotEmpty())
        return fail (error);

    QuellmarAudioProcessor processor;
    RenderReport report;

    if (auto error = applySettings (options, job, processor, report.notes); error.isNotEmpty())
        return fail (error);

    // The state of the settings as given, before any automation moves them.
    juce::MemoryBlock stateToSave;
    // Taken after applySettings, so it includes the state file and the width and enabled
    // overrides.
    processor.getStateInformation (stateToSave);

    report.inputPath = inputPath;
    report.outputPath = outputPath;
    report.automationPath = options.automationPath;
    report.outputFormat = format.describe();
    report.outputIsFloat = format.sampleType.isFloat;
    report.sampleRate = input.getSampleRate();
    report.numSamples = input.getNumFrames();
    // Width and enabled are read back from the processor, so the report shows them after the state
    // file and overrides; enabled counts as on above 0.5.
    report.width = processor.parameters.getRawParameterValue (ParameterIDs::width.getParamID())->load();
    report.enabled = processor.parameters.getRawParameterValue (ParameterIDs::enabled.getParamID())->load() > 0.5f;
    report.blockSize = options.blockSize;

    std::optional<SafeOutputFile> savedState;

    // savedState is built in place and stays unset when no save-state path was given.
    if (job.saveState != juce::File())
        if (auto error = prepareState (savedState.emplace (job.saveState), stateToSave); error.isNotEmpty())
            return fail (error);

    auto output = job.toStandardOutput ? std::make_unique<SafeOutputFile> (SafeOutputFile::standardOutput)
                                       : std::make_unique<SafeOutputFile> (job.output);

    if (auto error = output->open(); error.isNotEmpty())
        return fail (error);

    // What the picture shows is gathered while rendering: the input is read only once.
    std::optional<StereoImageTrace> beforeImage, afterImage;

    if (job.picture != juce::File())
    {
        // Traces exist only when a picture is asked for; otherwise the render is given null
        // pointers for them.
        beforeImage.emplace (input.getSampleRate());
        afterImage.emplace (input.getSampleRate());
    }

    {
        // The writer lives in this block so it is closed and gone before the output file is
        // committed.
        SoundOutput writer;

        if (auto error = writer.open (output->getDescriptor(), format, input.getSampleRate(), input.getNumFrames(), input.tags); error.isNotEmpty())
            return fail (error);

        ProgressBar progress (console.err);
        OfflineRender render;
        render.blockSize = options.blockSize;
        render.automation = options.automationPath.isNotEmpty() ? &job.automation : nullptr;
        render.beforeImage = beforeImage.has_value() ? &*beforeImage : nullptr;
        render.afterImage = afterImage.has_value() ? &*afterImage : nullptr;

        // The bar is shown only when standard error is a terminal and quiet is off; the callback
        // always returns true.
        if (console.errIsTerminal && ! options.quiet)
            render.onProgress = [&progress] (double fraction) { progress.show (fraction); return true; };

        const auto result = render.run (processor, input, writer, format);
        // Cleared before any error is printed, so the error line does not land on the bar.
        progress.clear();

        if (result.error.isNotEmpty())
            return fail (result.error);

        // Closing can still fail, so it is checked before the figures are taken into the report.
        if (auto error = writer.close(); error.isNotEmpty())
            return fail ("writing " + outputPath.quoted() + " failed: " + error);

        report.before = result.before;
        report.after = result.after;
        report.clippedSamples = result.clippedSamples;

        // A truncation the input itself reports takes precedence; otherwise a render that ended
        // before the promised frame count is noted with both counts.
        if (input.truncation.isNotEmpty())
            report.notes.add ("the input is cut short: " + input.truncation);
        else if (result.endedEarly)
            report.notes.add ("the input is cut short: it promises " + juce::String (input.getNumFrames()) + " frames but holds "
                              + juce::String (result.framesRendered) + "; only those were rendered");

        // From here numSamples is what was rendered, so the duration in the report, the picture
        // and the idle-automation note match the audio written.
        report.numSamples = result.framesRendered;
    }

    noteIdleAutomation (job, report, report.notes);

    // Audio is committed before the state, and both before the picture is drawn.
    if (auto error = output->commit (options.force); error.isNotEmpty())
        return fail (error);

    if (savedState.has_value())
        if (auto error = savedState->commit (options.force); error.isNotEmpty())
            return fail (error);

    // The audio is complete by now: a picture that cannot be written fails the run, but costs
    // none of the audio.
    juce::String pictureError;

    if (job.picture != juce::File())
    {
        // Both traces were emplaced when job.picture was set, which is what makes these
        // dereferences hold.
        pictureError = writePicture (paintPlot ({ report, *beforeImage, *afterImage }, options.plotScale), job.picture, options.force);

        // The picture path enters the report only when the picture was written.
        if (pictureError.isEmpty())
            report.picturePath = picturePath;
    }

    for (const auto& warning : report.warnings())
        console.err ("quellmar-render: warning: " + warning + "\n");

    // With the audio on standard output, the report goes where the warnings go.
    if (! options.quiet)
        (job.toStandardOutput ? console.err : console.out) (options.json ? report.toJson() : report.toText());

    // A picture failure still returns exitFailed, but only after the warnings and report, and says
    // that the audio was written.
    if (pictureError.isNotEmpty())
        return fail (pictureError + "; the audio was written");

    return exitOk;
}

int runCommandLine (const juce::StringArray& args, Console& console)
{
    const auto parsed = parseArguments (args);

    // Help and version are handled before the parse result is checked, so they answer even when
    // other arguments are wrong.
    if (parsed.options.showHelp)
    {
        console.out (usageText());
        return exitOk;
    }

    if (parsed.options.showVersion)
    {
        console.out ("quellmar-render " + juce::String (JucePlugin_VersionString) + "\n");
        return exitOk;
    }

    // Argument errors exit with exitUsage, apart from render failures, which give exitFailed.
    if (! parsed.ok())
    {
        console.err ("quellmar-render: error: " + parsed.error + " (see --help)\n");
        return exitUsage;
    }

    const auto& options = parsed.options;

    // An output folder switches to the batch render; otherwise one input goes to one output.
    if (options.outDir.isNotEmpty())
        return renderBatch (options, console);

    return renderOne (options, options.inputPath(), options.outputPath, options.plotPath, console);
}
}
