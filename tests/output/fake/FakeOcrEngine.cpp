// A stand-in OCR engine library for tests: it records every call, answers as its control says
// and exports a fixed text. Built twice: as the library the test programs load by default,
// and without GetEngineObject (FAKE_OCR_NO_ENGINE_ENTRY).
#include "tests/output/fake/FakeOcrEngine.h"

#include "output/OcrEngine.h"

#include <cstdio>
#include <string>
#include <tiffio.h>

// Makes the control accessor and the engine entry points visible, unmangled symbols, so that a
// program loading this library can find them by name.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The state that tests read and set. FakeOcrControl::Reset clears only this struct: the shared
// engine, its reference count and the progress callback live apart from it and survive a Reset.
FakeOcrControl g_control;
// The one engine GetEngineObject hands out to every caller. g_engineReferences counts those
// handouts, and Engine::Release deletes the engine only when the count falls back to zero.
IOcrEngine* g_engine = nullptr;
int g_engineReferences = 0;
OcrProgressFunction g_progress = nullptr;
void* g_progressContext = nullptr;

// Keeps what follows the last '/', so recorded calls do not depend on the directory. For example,
// "/tmp/x/page.tif" gives "page.tif", and a null path gives an empty name.
std::string BaseName(const char* path)
{
    std::string name = path ? path : "";
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The recorded call; its failure code when the control says it fails.
int Call(const std::string& name, const std::string& arguments = {})
{
    g_control.calls.push_back(arguments.empty() ? name : name + " " + arguments);
    // failCall is matched against the bare name, so "AddRect" fails every AddRect whatever its
    // rectangle. The call is recorded before it fails.
    return g_control.failCall == name ? g_control.failCode : 0;
}

// A recognition: its progress as the control says, then its recorded call; a progress
// function that asks to stop ends it there, cancelled.
int Recognition(const std::string& name, IOcrRecognizerParams* params)
{
    // Runs before any progress is reported, on the caller's thread.
    if (g_control.onRecognize) g_control.onRecognize(g_control.onRecognizeContext);
    if (g_progress)
        for (int percent : g_control.progress)
            if (g_progress(g_progressContext, percent) != 0) {
                g_control.stoppedAt = percent;
                Call(name, params ? "params=set" : "params=null");
                return kOcrCancelled;
            }
    return Call(name, params ? "params=set" : "params=null");
}

// Each object handed out counts in liveObjects from construction until Release. The protected
// destructor leaves Release as the only way to free one.
template <class Interface> class Object : public Interface {
public:
    Object() { ++g_control.liveObjects; }
    void Release() override
    {
        --g_control.liveObjects;
        delete this;
    }

protected:
    virtual ~Object() = default;
};

class Image final : public Object<IOcrImage> {
public:
    // The width is written even when the call is set to fail.
    int GetWidth(int* width) override
    {
        *width = g_control.imageWidth;
        return Call("GetWidth");
    }
    int GetHeight(int* height) override
    {
        *height = g_control.imageHeight;
        return Call("GetHeight");
    }
    int Recognize(IOcrLayout*, IOcrRecognizerParams* params) override { return Recognition("Recognize", params); }
};

class Block final : public Object<IOcrBlock> {
public:
    int ClearRegion() override { return Call("ClearRegion"); }
    int AddRect(int l, int t, int r, int b) override
    {
        return Call("AddRect",
                    std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " + std::to_string(b));
    }
};

class Layout final : public Object<IOcrLayout> {
public:
    int AddBlock(IOcrBlock*) override { return Call("AddBlock"); }
};

class Params final : public Object<IOcrRecognizerParams> {
public:
    int SetLanguages(const char* languages) override { return Call("SetLanguages", languages ? languages : ""); }
};

class Recognizer final : public Object<IOcrBlocksRecognizer> {
public:
    int RecognizeBlocks(IOcrImage*, IOcrLayout*, IOcrRecognizerParams* params) override
    {
        return Recognition("RecognizeBlocks", params);
    }
};

class ExportParams final : public Object<IOcrExportParams> {
public:
    int SetPageBreaks(int on) override { return Call("SetPageBreaks", std::to_string(on)); }
};

class Engine final : public IOcrEngine {
public:
    void Release() override
    {
        g_control.calls.push_back("ReleaseEngine");
        // Every Release is recorded, but only the last reference's Release removes the engine from
        // liveObjects and clears g_engine. The next GetEngineObject then builds a fresh engine.
        if (--g_engineReferences == 0) {
            --g_control.liveObjects;
            g_engine = nullptr;
            delete this;
        }
    }
    int LoadImageFile(const char* path, int flags, IOcrImage** image) override
    {
        // A failing load returns before the size is reset, so the previous image's size stays in
        // the control.
        if (const int failed = Call("LoadImageFile", BaseName(path) + " " + std::to_string(flags))) return failed;
        // A file libtiff cannot open still loads successfully, as an image of size 0 by 0.
        g_control.imageWidth = g_control.imageHeight = 0;
        if (TIFF* tiff = TIFFOpen(path, "r")) {
            uint32_t w = 0, h = 0;
            TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
            TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
            g_control.imageWidth = int(w);
            g_control.imageHeight = int(h);
            TIFFClose(tiff);
        }
        *image = new Image;
        return 0;
    }
    // Make's default product is a Layout.
    int CreateLayout(IOcrLayout** layout) override { return Make("CreateLayout", layout); }
    int CreateRecognizerParams(IOcrRecognizerParams** params) override
    {
        return Make<IOcrRecognizerParams, Params>("CreateRecognizerParams", params);
    }
    int CreateBlocksRecognizer(IOcrBlocksRecognizer** recognizer) override
    {
        return Make<IOcrBlocksRecognizer, Recognizer>("CreateBlocksRecognizer", recognizer);
    }
    int CreateBlock(int type, IOcrBlock** block) override
    {
        if (const int failed = Call("CreateBlock", std::to_string(type))) return failed;
        *block = new Block;
        return 0;
    }
    int CreateExportParams(IOcrExportParams** params) override
    {
        return Make<IOcrExportParams, ExportParams>("CreateExportParams", params);
    }
    int ExportLayout(IOcrLayout*, const char* path, int format, IOcrExportParams*) override
    {
        if (const int failed = Call("ExportLayout", BaseName(path) + " " + std::to_string(format))) return failed;
        // With writeExport false, the call succeeds and leaves the file untouched.
        if (!g_control.writeExport) return 0;
        std::FILE* file = std::fopen(path, "wb");
        // A file that cannot be opened gives 1, not failCode.
        if (!file) return 1;
        std::fwrite(g_control.text.data(), 1, g_control.text.size(), file);
        std::fclose(file);
        return 0;
    }
    const char* GetErrorDescription() override { return g_control.failDescription.c_str(); }
    // Not recorded among the calls: the driver may set it whenever it likes.
    int SetProgressCallback(OcrProgressFunction callback, void* context) override
    {
        g_progress = callback;
        g_progressContext = context;
        g_control.progressCallbackSet = callback != nullptr;
        return 0;
    }

private:
    // On failure *out is left as it was and no object is counted.
    template <class Interface, class Made = Layout> int Make(const char* name, Interface** out)
    {
        if (const int failed = Call(name)) return failed;
        *out = new Made;
        return 0;
    }
};

}  // namespace

FAKE_EXPORT FakeOcrControl* FakeOcrEngineControl()
{
    return &g_control;
}

#ifndef FAKE_OCR_NO_ENGINE_ENTRY
FAKE_EXPORT int GetEngineObject(IOcrEngine** engine)
{
    g_control.calls.push_back("GetEngineObject");
    // Recorded, but no engine is made and the reference count is unchanged.
    if (g_control.getEngineResult != 0) return g_control.getEngineResult;
    if (!g_engine) {
        g_engine = new Engine;
        // The engine counts once in liveObjects, however many references it has.
        ++g_control.liveObjects;
    }
    ++g_engineReferences;
    *engine = g_engine;
    return 0;
}
#endif

// Does not release or delete the engine; it only records the call and returns the configured
// result.
FAKE_EXPORT int DeinitializeEngine()
{
    g_control.calls.push_back("DeinitializeEngine");
    return g_control.deinitializeResult;
}
