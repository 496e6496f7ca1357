// Layouts of real pages analysed once per run of the test program: the tests that sweep the
// book pages share one process, and the analyses a sweep asks for run side by side.
#pragma once

#include "layout/model/Layout.h"
#include "platform/Problem.h"

#include <QString>
#include <functional>
#include <vector>

namespace AnalysedLayouts {

// Fills a fresh layout. Equal keys must name equal analyses: the key says all the analysis
// reads (the page, the mark, the typer and its tree).
using Analysis = std::function<Status(CLayout&)>;
struct Job {
    QString key;
    Analysis analyse;
};

// How many analyses run at once; the ctest entry of the sweeps reserves as many processors.
constexpr int kThreads = VELTRA_SHARED_TEST_THREADS;

// Runs the jobs whose keys were never analysed in this process, kThreads at a time. An
// analysis must be safe beside others: its own page, typer and scratch files.
void Ensure(const std::vector<Job>& jobs);

// The layout of a key Ensure analysed, and how its analysis ended in `status`. The layout
// lives as long as the process; nobody changes it.
const CLayout& Get(const QString& key, Status& status);

}  // namespace AnalysedLayouts
