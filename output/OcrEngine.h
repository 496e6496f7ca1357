// The object model of the OCR engine library (Bin/libocrengine.so below the program's folder),
// shared by the library and the OCR driver that loads it at run time. Plain abstract classes
// and C strings only, so nothing but the two C entries and these tables crosses the library's
// boundary. Every operation answers 0 for success and an error code otherwise; the engine's
// GetErrorDescription then says what failed ("" when it has nothing to say). Every object an
// operation hands out belongs to the caller, who gives it back with Release.
#pragma once

// Called on the recognising thread with the percentage read so far (0 to 100). Answers 0
// to go on; anything else stops the reading within the image or block being read, and the
// recognition then answers kOcrCancelled without text.
using OcrProgressFunction = int (*)(void* context, int percent);

// The result of a recognition its progress function stopped.
enum : int {
    kOcrCancelled = static_cast<int>(0x800704C7u)
};

class IOcrObject {
public:
    virtual void Release() = 0;

protected:
    ~IOcrObject() = default;
};

class IOcrLayout;
class IOcrRecognizerParams;

// An image opened from a file (TIFF; its resolution is the source resolution).
class IOcrImage : public IOcrObject {
public:
    virtual int GetWidth(int* width) = 0;
    virtual int GetHeight(int* height) = 0;
    // Finds the text blocks of the whole image by itself and recognises them into `layout`.
    virtual int Recognize(IOcrLayout* layout, IOcrRecognizerParams* params) = 0;

protected:
    ~IOcrImage() = default;
};

// A block whose region is a list of rectangles (pixels, right and bottom inclusive).
class IOcrBlock : public IOcrObject {
public:
    virtual int ClearRegion() = 0;
    virtual int AddRect(int left, int top, int right, int bottom) = 0;

protected:
    ~IOcrBlock() = default;
};

// The blocks of an image and, once recognised, their text.
class IOcrLayout : public IOcrObject {
public:
    // The layout keeps its own reference: the caller still releases `block`.
    virtual int AddBlock(IOcrBlock* block) = 0;

protected:
    ~IOcrLayout() = default;
};

class IOcrRecognizerParams : public IOcrObject {
public:
    // Language names separated by commas ("German,Czech,English,Italian").
    virtual int SetLanguages(const char* languages) = 0;

protected:
    ~IOcrRecognizerParams() = default;
};

// Recognises the blocks already listed in a layout, each as one block of text.
class IOcrBlocksRecognizer : public IOcrObject {
public:
    // `params` may be null: the languages last set on any parameters of the engine.
    virtual int RecognizeBlocks(IOcrImage* image, IOcrLayout* layout, IOcrRecognizerParams* params) = 0;

protected:
    ~IOcrBlocksRecognizer() = default;
};

class IOcrExportParams : public IOcrObject {
public:
    // 1 (the default) ends every exported page with a form feed; 0 leaves it out.
    virtual int SetPageBreaks(int on) = 0;

protected:
    ~IOcrExportParams() = default;
};

// Export formats.
enum : int {
    kOcrExportText = 5  // plain text, UTF-8, CR LF line ends
};

// Text block type of CreateBlock.
enum : int {
    kOcrBlockText = 0
};

class IOcrEngine : public IOcrObject {
public:
    // `flags` is 0: the image as the file holds it.
    virtual int LoadImageFile(const char* path, int flags, IOcrImage** image) = 0;
    virtual int CreateLayout(IOcrLayout** layout) = 0;
    virtual int CreateRecognizerParams(IOcrRecognizerParams** params) = 0;
    virtual int CreateBlocksRecognizer(IOcrBlocksRecognizer** recognizer) = 0;
    virtual int CreateBlock(int type, IOcrBlock** block) = 0;
    virtual int CreateExportParams(IOcrExportParams** params) = 0;
    // Writes the recognised text of the layout to `path` (created or replaced).
    virtual int ExportLayout(IOcrLayout* layout, const char* path, int format, IOcrExportParams* params) = 0;
    // What the last failed operation of this engine or of its objects reported.
    virtual const char* GetErrorDescription() = 0;
    // While an image or its blocks are recognised, `callback` is called on the recognising
    // thread with `context` and the percentage read so far (0 to 100) after every word read
    // and whenever the percentage grows; its answer can stop the reading (above). Null stops
    // the calls.
    virtual int SetProgressCallback(OcrProgressFunction callback, void* context) = 0;

protected:
    ~IOcrEngine() = default;
};

// The library's two C entries, looked up by name. Both answer 0 for success. GetEngineObject
// fills `*engine` with the one engine of the library (the caller owns one reference);
// DeinitializeEngine shuts it down once every reference is given back.
extern "C" {
using GetEngineObjectFunction = int (*)(IOcrEngine** engine);
using DeinitializeEngineFunction = int (*)();
}
