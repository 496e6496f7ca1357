/*
 * Keeps one OCR engine for the whole process: the first LoadEngine opens the library and takes the
 * engine object, later calls only count users, and UnloadEngine counts them down until the last
 * one releases the object, shuts the engine down and closes the library. All of this state lives
 * in file-scope variables.
 */
#include "output/OcrEngineLoader.h"

#include "output/OcrEngine.h"
#include "platform/Paths.h"

#include <QFile>
#include <climits>
#include <dlfcn.h>

namespace {

// Touched by the user-interface thread only.
IOcrEngine* g_engine = nullptr;
void* g_library = nullptr;
int g_users = 0;
QString g_libraryPath;

void ReleaseEngineObject()
{
    if (g_engine) g_engine->Release();
    g_engine = nullptr;
}

}  // namespace

QString EngineLibraryPath()
{
    return g_libraryPath.isEmpty() ? Paths::OcrEngineLibrary() : g_libraryPath;
}

void SetEngineLibraryPath(const QString& path)
{
    g_libraryPath = path;
}

int LoadEngine()
{
    if (g_engine) {
        ++g_users;
        return 1;
    }
    // A library still open after a refused shutdown is reused, and only the engine object is
    // fetched again.
    if (!g_library) {
        const QByteArray path = QFile::encodeName(EngineLibraryPath());
        if (path.isEmpty() || path.size() >= PATH_MAX) return 0;
        // RTLD_LOCAL keeps the engine's own dependencies out of the program's symbol lookup.
        g_library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!g_library) return 0;
    }
    auto getEngine = reinterpret_cast<GetEngineObjectFunction>(dlsym(g_library, "GetEngineObject"));
    g_engine = nullptr;
    if (!getEngine || getEngine(&g_engine) != 0 || !g_engine) {
        // Whatever the failed call left behind is not ours to keep.
        g_engine = nullptr;
        g_users = 0;
        UnloadEngine();
        return 0;
    }
    g_users = 1;
    return 1;
}

int UnloadEngine()
{
    if (!g_library) return 1;
    // With one user, or none left after a refused shutdown, the engine is shut down; if
    // DeinitializeEngine is missing or fails, the library stays open.
    if (g_users > 1) {
        --g_users;
        return 1;
    }
    g_users = 0;
    ReleaseEngineObject();
    auto deinitialize = reinterpret_cast<DeinitializeEngineFunction>(dlsym(g_library, "DeinitializeEngine"));
    if (!deinitialize || deinitialize() != 0) return 0;
    dlclose(g_library);
    g_library = nullptr;
    return 1;
}

IOcrEngine* GetOcrEngine()
{
    return g_engine;
}

int GetEngineUserCount()
{
    return g_users;
}

bool IsEngineLibraryLoaded()
{
    return g_library != nullptr;
}
