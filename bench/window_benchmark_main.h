// main() of the Google benchmarks that build widgets.
#pragma once

#include <benchmark/benchmark.h>
#include <QApplication>
#include <cstdlib>

namespace qor::bench {

// main() of a benchmark that builds widgets: offscreen unless a platform is chosen.
inline int RunWindowBenchmarks(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace qor::bench
