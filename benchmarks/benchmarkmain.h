// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_BENCHMARKMAIN_H
#define EASEL_BENCHMARKMAIN_H

#include <QApplication>

#include <benchmark/benchmark.h>

namespace Easel {

// The whole of a benchmark program that measures with Qt Widgets: runs the benchmarks the
// command line selects, collecting their figures in a Reporter, and hands it to summarise to
// print the ratios of this run. Returns 1, having run nothing, when the command line holds an
// argument that neither Qt nor the benchmark library knows.
template<typename Reporter>
int benchmarkMain(int argc, char **argv, void (*summarise)(const Reporter &))
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summarise(reporter);
    return 0;
}

} // namespace Easel

#endif // EASEL_BENCHMARKMAIN_H
