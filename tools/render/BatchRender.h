#pragma once

#include "RenderCommand.h"

namespace QuellmarRender
{
    /** Renders every input into options.outDir, named after the input with the output format's
        extension, on as many worker threads as there are cores (each with its own processor).
        A file that fails does not stop the others. Reports come in input order, then a summary
        on standard error; the exit status is 0 only when every file was rendered. */
    int renderBatch (const RenderOptions& options, Console& console);

    /** How many files to render at once. */
    int batchWorkerCount (int numFiles);
}
