// What the tests set and read of the fake OCR engine library: the calls it received, in order,
// and how it answers. A test reaches it through FakeOcrEngineControl in the loaded library.
#pragma once

#include <string>
#include <vector>

struct FakeOcrControl {
    // "GetEngineObject", "LoadImageFile <file name> <flags>", "SetLanguages <text>",
    // "AddRect l t r b", "RecognizeBlocks params=<null|set>", "Recognize params=<null|set>",
    // "SetPageBreaks <on>", "ExportLayout <file name> <format>", "DeinitializeEngine", ...
    std::vector<std::string> calls;
    int getEngineResult = 0;
    int deinitializeResult = 0;
    // The call (its first word) that fails with failCode and failDescription.
    std::string failCall;
    int failCode = static_cast<int>(0x80004005u);
    std::string failDescription;
    // What ExportLayout writes; with writeExport false it reports success and writes nothing.
    std::string text = "fake text\r\n";
    bool writeExport = true;
    // Size of the image last loaded, read from its TIFF.
    int imageWidth = 0;
    int imageHeight = 0;
    // Objects handed out and not yet released, the engine included.
    int liveObjects = 0;
    // The percentages Recognize and RecognizeBlocks report to the progress callback set.
    std::vector<int> progress = {0, 40, 100};
    bool progressCallbackSet = false;
    // The percentage at which the progress function last stopped a reading, else -1.
    int stoppedAt = -1;
    // Called as each reading starts, on the thread that reads.
    void (*onRecognize)(void* context) = nullptr;
    void* onRecognizeContext = nullptr;

    void Reset() { *this = FakeOcrControl(); }
};

extern "C" {
using FakeOcrControlFunction = FakeOcrControl* (*)();
}
