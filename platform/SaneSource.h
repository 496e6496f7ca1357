// The scanner source manager over SANE: the SANE devices are the sources. The user's choice
// of source is kept in the settings ("Acquisition/Source", the device name).
//
// SANE itself runs in the scanner helper (`veltra-scan`, tools/scan), a child process the
// manager starts when it opens and ends when it closes: a backend that hangs or dies (some
// cancel their reader threads asynchronously and can leave the allocator locked) takes
// only the helper with it. No call waits on the helper without a limit: a helper that does
// not answer in time, or sends nothing during a scan for too long, is killed; the call or
// the scan then fails and `Problem` says why.
#pragma once

#include "platform/ScanSource.h"

#include <chrono>
#include <memory>

// How long the helper may keep the workbench waiting.
struct ScanHelperLimits {
    QString program;  // the helper; empty: Paths::ScanHelperExecutable()
    // The answer to a request: the device list, opening a device, setting an option.
    std::chrono::milliseconds answer{60000};
    // A scan without any sign of the device; a lamp warming up gives none either.
    std::chrono::milliseconds silence{120000};
    // Stopping a scan, ending a transfer, closing: then the helper is killed, which stops
    // everything it had under way.
    std::chrono::milliseconds stop{10000};
};

// A manager for the program's run; `chooser` asks the user for a source (Select Source).
std::unique_ptr<IScanSourceManager> CreateSaneSourceManager(ScanSourceChooser chooser, ScanHelperLimits limits = {});

namespace SettingsKey {
inline const QString ScanSource = QStringLiteral("Acquisition/Source");
}  // namespace SettingsKey
