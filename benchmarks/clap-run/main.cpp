#include <benchmark/benchmark.h>

void registerClapRunBenchmarks();

// The `clap-run` column alone, in a program without the framework: quick to build, and it can
// measure any CLAP file of ours (QUELLMAR_BENCH_CLAP) against this build's.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    registerClapRunBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
