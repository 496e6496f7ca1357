// The one OCR engine of the process: its library is loaded by the first user (every OCR driver
// is one) and unloaded when the last user lets it go. No message is shown here; both
// operations report by their result and the driver says what failed.
#pragma once

#include <QString>

class IOcrEngine;

// 1 when the engine is available (loaded now or already, one more user counted), 0 when not.
// A library that loads but yields no engine object is unloaded again before the 0.
int LoadEngine();
// 1 when nothing was loaded, another user still holds the engine, or the library was unloaded;
// 0 when the engine refused to shut down (the library then stays loaded, its engine object
// already released).
int UnloadEngine();

// The engine object while loaded, else nullptr.
IOcrEngine* GetOcrEngine();
int GetEngineUserCount();
bool IsEngineLibraryLoaded();

// The library the next load opens; "" restores Paths::OcrEngineLibrary(). A path of PATH_MAX
// characters or more is refused without any attempt to load.
void SetEngineLibraryPath(const QString& path);
QString EngineLibraryPath();
