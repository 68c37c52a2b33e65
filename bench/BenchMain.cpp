// The platform's units come up on the main thread, which becomes the UI thread, before any
// benchmark runs.
#include <benchmark/benchmark.h>

#include "PlatformUnits.hpp"

int main(int argc, char** argv)
{
    QvTest::TPlatformUnits units;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
