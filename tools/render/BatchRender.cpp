/*
 * Renders several inputs into one folder at once. It checks the folders and works out every output
 * and picture name first. Worker threads then claim inputs one at a time through an atomic
 * counter, and each renders with its own buffered console into its own result slot. The calling
 * thread waits on a condition variable for each slot in input order, prints what was buffered,
 * collects failures and ends with a summary line.
 */
#include "BatchRender.h"

#include "OutputFormatChoice.h"
#include "SoundFiles.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace QuellmarRender
{
namespace
{
    // One input's buffered report and exit status. The reporting loop waits for done, which is set
    // under the lock. Status starts as failed, so an input refused as a duplicate counts as a
    // failure.
    struct FileResult
    {
        juce::String out, err;
        int status = exitFailed;
        bool done = false;
    };
}

int batchWorkerCount (int numFiles)
{
    // hardware_concurrency may report 0, hence the floor of 1.
    const auto cores = (int) std::max (1u, std::thread::hardware_concurrency());
    // The core count limited to between 1 and the number of files. With 8 cores, 3 files give 3
    // and 20 files give 8; no files still give 1.
    return juce::jlimit (1, std::max (1, numFiles), cores);
}

int renderBatch (const RenderOptions& options, Console& console)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (options.outDir);

    if (! folder.isDirectory())
    {
        console.err ("quellmar-render: error: the --out-dir folder " + folder.getFullPathName().quoted() + " does not exist\n");
        return exitFailed;
    }

    // With several inputs, --plot names the folder the pictures go to, one NAME.png per input.
    if (options.plotPath.isNotEmpty())
    {
        const auto pictures = juce::File::getCurrentWorkingDirectory().getChildFile (options.plotPath);

        if (! pictures.isDirectory())
        {
            console.err ("quellmar-render: error: with --out-dir, --plot names the folder the pictures go to; "
                         + pictures.getFullPathName().quoted() + (pictures.exists() ? " is not a folder\n" : " does not exist\n"));
            return exitFailed;
        }
    }

    const auto& inputs = options.inputPaths;
    juce::StringArray outputs, pictures;

    for (const auto& input : inputs)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (input);
        // Spelled from the folder as given, so that the reports name the files as the user would.
        outputs.add (options.outDir.trimCharactersAtEnd ("/") + "/" + file.getFileNameWithoutExtension() + "."
                     + extensionFor (requestedContainer (options, file)));

        if (options.plotPath.isNotEmpty())
            pictures.add (options.plotPath.trimCharactersAtEnd ("/") + "/" + file.getFileNameWithoutExtension() + ".png");
    }

    // One slot per input, filled by whichever worker claims it and read by the reporting loop only
    // after done is set.
    std::vector<FileResult> results ((size_t) inputs.size());
    std::mutex lock;
    std::condition_variable finished;
    std::atomic<int> next { 0 };

    const auto work = [&]
    {
        // fetch_add gives each index to exactly one worker; a worker stops once the counter passes
        // the last input.
        for (int i; (i = next.fetch_add (1)) < inputs.size();)
        {
            // Text goes to the result's strings, not the console, so parallel renders do not mix
            // their output. indexOf finds the first input with a name, so only later duplicates
            // are refused. Without --plot, pictures is empty: its [] gives an empty string and
            // indexOf returns -1, which the >= 0 test lets through.
            FileResult result;
            Console buffered;
            buffered.out = [&result] (const juce::String& text) { result.out << text; };
            buffered.err = [&result] (const juce::String& text) { result.err << text; };

            // Two inputs of the same name would write over each other's result or picture.
            if (const auto first = outputs.indexOf (outputs[i]); first < i)
                buffered.err ("quellmar-render: error: " + inputs[i].quoted() + " would write " + outputs[i].quoted()
                              + ", as " + inputs[first].quoted() + " does\n");
            else if (const auto firstPicture = pictures.indexOf (pictures[i]); firstPicture >= 0 && firstPicture < i)
                buffered.err ("quellmar-render: error: " + inputs[i].quoted() + " would draw " + pictures[i].quoted()
                              + ", as " + inputs[firstPicture].quoted() + " does\n");
            else
                result.status = renderOne (options, inputs[i], outputs[i], pictures[i], buffered);

            // The slot is filled and marked done under the same lock the reporter waits with, so
            // the reporter never sees a result that is only half moved.
            const std::scoped_lock guard (lock);
            result.done = true;
            results[(size_t) i] = std::move (result);
            finished.notify_all();
        }
    };

    std::vector<std::thread> workers;
    for (int n = batchWorkerCount (inputs.size()); --n >= 0;)
        workers.emplace_back (work);

    // Reports in the order the inputs were given, each as soon as it and those before it are done.
    juce::StringArray failed;

    for (size_t i = 0; i < results.size(); ++i)
    {
        std::unique_lock guard (lock);
        // Waits for this slot only; later inputs that finish first are held back until the earlier
        // ones have been reported.
        finished.wait (guard, [&] { return results[i].done; });
        // Copied so the lock can be released before printing, which lets workers keep storing
        // their results.
        const auto result = results[i];
        guard.unlock();

        console.err (result.err);
        console.out (result.out);

        if (result.status != exitOk)
            failed.add (inputs[(int) i]);
    }

    // Every slot is done by now, so every index has been claimed and each worker's loop is ending.
    for (auto& worker : workers)
        worker.join();

    const auto total = inputs.size();

    // --quiet drops the summary only when everything rendered. With 3 inputs and one failure, it
    // reads "2 of 3 files rendered; failed: " followed by that input.
    if (! options.quiet || ! failed.isEmpty())
        console.err ("quellmar-render: " + juce::String (total - failed.size()) + " of " + juce::String (total)
                 + (total == 1 ? " file" : " files") + " rendered"
                 + (failed.isEmpty() ? juce::String() : "; failed: " + failed.joinIntoString (", ")) + "\n");

    return failed.isEmpty() ? exitOk : exitFailed;
}
}
