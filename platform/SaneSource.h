// The scanner source manager over SANE: the SANE devices are the sources. The user's choice
// of source is kept in the settings ("Acquisition/Source", the device name). The page is
// read on a worker thread; 1-bit pages are turned to 1 = white, colour pages to blue, green,
// red bytes (the ScanImage contract). Backends that ask for a login are given none: the
// program supplies, stores and logs no scanner credentials.
#pragma once

#include "platform/ScanSource.h"

#include <memory>

// A manager for the program's run; `chooser` asks the user for a source (Select Source).
std::unique_ptr<IScanSourceManager> CreateSaneSourceManager(ScanSourceChooser chooser);

namespace SettingsKey {
inline const QString ScanSource = QStringLiteral("Acquisition/Source");
}  // namespace SettingsKey
