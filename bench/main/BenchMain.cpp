// Benchmark main: the subsystems' services installed as the program installs
// them at start-up, then the benchmarks of the program.
#include "mainwindow/startup/ProgramServices.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    InstallProgramServices();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
