// The OCR engine library: the engine object model of output/OcrEngine.h over Tesseract. One
// engine per process, initialised once with the languages asked for (those whose language data
// is installed, English at least) and again only when another set is asked for. An image is
// read with Leptonica and recognised at the resolution its file gives; a listed block is read
// as one block of text inside its rectangle, a whole image with Tesseract's own page layout
// analysis. Text is exported as UTF-8 with CR LF line ends. Tesseract reads on the calling
// thread alone unless OMP_THREAD_LIMIT says otherwise, reports its progress per word and stops
// after the word at which the caller's progress function says so.
#include "output/OcrEngine.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>

#define OCR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kFailed = static_cast<int>(0x80004005u);
constexpr int kInvalidArgument = static_cast<int>(0x80070057u);

class Engine;
Engine* g_engine = nullptr;

// Reference counting shared by every object of the model.
template <class Interface> class Counted : public Interface {
public:
    void AddRef() { ++m_references; }
    void Release() override
    {
        if (--m_references == 0) delete this;
    }

protected:
    virtual ~Counted() = default;

private:
    std::atomic<int> m_references{1};
};

// The language names the driver uses and Tesseract's codes for them.
std::string LanguageCode(std::string name)
{
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static const std::pair<const char*, const char*> names[] = {{"german", "deu"},  {"czech", "ces"},
                                                                {"english", "eng"}, {"italian", "ita"},
                                                                {"french", "fra"},  {"spanish", "spa"}};
    for (const auto& [word, code] : names)
        if (lower == word) return code;
    return lower;
}

// Tesseract's line recogniser forks a few OpenMP threads for every step along every text
// line. On a machine whose cores are busy those threads wait for each other at each of the
// many joins and a page takes minutes instead of seconds, so the engine keeps Tesseract's
// parallel regions inactive while it reads, unless a thread limit is set in the environment.
// The calls go to the OpenMP run-time that Tesseract's own library runs on, looked up through
// that library, so whichever compiler (and run-time) built this one does not matter.
class OneThread {
public:
    OneThread()
    {
        const OpenMp& omp = TesseractsOpenMp();
        m_limited = omp.set && std::getenv("OMP_THREAD_LIMIT") == nullptr;
        if (!m_limited) return;
        m_saved = omp.get();
        omp.set(0);
    }
    ~OneThread()
    {
        if (m_limited) TesseractsOpenMp().set(m_saved);
    }
    OneThread(const OneThread&) = delete;
    OneThread& operator=(const OneThread&) = delete;

private:
    struct OpenMp {
        int (*get)() = nullptr;      // omp_get_max_active_levels
        void (*set)(int) = nullptr;  // omp_set_max_active_levels
    };
    // Both calls, or neither when Tesseract was built without OpenMP.
    static const OpenMp& TesseractsOpenMp()
    {
        static const OpenMp found = [] {
            OpenMp omp;
            Dl_info info{};
            if (!dladdr(reinterpret_cast<void*>(&tesseract::TessBaseAPI::Version), &info) || !info.dli_fname)
                return omp;
            // Looked up in Tesseract's library and what it loaded, which stay while this does.
            void* library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
            if (!library) return omp;
            omp.get = reinterpret_cast<int (*)()>(dlsym(library, "omp_get_max_active_levels"));
            omp.set = reinterpret_cast<void (*)(int)>(dlsym(library, "omp_set_max_active_levels"));
            dlclose(library);
            if (!omp.get || !omp.set) omp = OpenMp{};
            return omp;
        }();
        return found;
    }

    bool m_limited = false;
    int m_saved = 1;
};

// Passes Tesseract's progress on, the share of `part` of `parts` read, and asks the caller
// after every word whether to go on: Tesseract's cancel function of its progress monitor.
class ProgressRelay : public tesseract::ETEXT_DESC {
public:
    ProgressRelay(OcrProgressFunction callback, void* context, int part, int parts)
        : m_callback(callback),
          m_context(context),
          m_part(part),
          m_parts(std::max(parts, 1))
    {
        progress_callback2 = &OnProgress;
        cancel = &OnWord;
        cancel_this = this;
    }
    // Whether the caller asked the reading to stop.
    bool Stopped() const { return m_stopped; }

private:
    static bool OnProgress(tesseract::ETEXT_DESC* monitor, int, int, int, int)
    {
        static_cast<ProgressRelay*>(monitor)->Ask();
        return true;
    }
    // True stops the recognition after this word.
    static bool OnWord(void* self, int) { return static_cast<ProgressRelay*>(self)->Ask(); }
    bool Ask()
    {
        if (!m_callback || m_stopped) return m_stopped;
        m_percent = std::max(m_percent, (m_part * 100 + std::clamp<int>(progress, 0, 100)) / m_parts);
        m_stopped = m_callback(m_context, m_percent) != 0;
        return m_stopped;
    }

    OcrProgressFunction m_callback;
    void* m_context;
    int m_part, m_parts;
    int m_percent = 0;
    bool m_stopped = false;
};

// The text of an image read with Tesseract's own block finding, paragraph by paragraph as
// Tesseract gives it, pictures and rules left out. An image the driver hands over is one area
// of the page's layout, a single column or part of one; when no two of the blocks found in it
// stand side by side, they are read from the top down. Tesseract's order can put a block late
// whose first line starts beside a tall initial (a drop capital), and the area's opening line
// would then trail its text.
std::string ReadBlocksTopDown(tesseract::TessBaseAPI& api)
{
    struct Found {
        int left = 0, top = 0, right = 0, bottom = 0;
        std::string text;
    };
    std::vector<Found> blocks;
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return {};
    do {
        if (it->Empty(tesseract::RIL_PARA)) continue;
        switch (it->BlockType()) {
            case tesseract::PT_FLOWING_IMAGE:
            case tesseract::PT_HEADING_IMAGE:
            case tesseract::PT_PULLOUT_IMAGE:
            case tesseract::PT_HORZ_LINE:
            case tesseract::PT_VERT_LINE:
            case tesseract::PT_NOISE:
                continue;
            default:
                break;
        }
        Found box;
        it->BoundingBox(tesseract::RIL_BLOCK, &box.left, &box.top, &box.right, &box.bottom);
        if (blocks.empty() || it->IsAtBeginningOf(tesseract::RIL_BLOCK) || blocks.back().left != box.left ||
            blocks.back().top != box.top || blocks.back().right != box.right || blocks.back().bottom != box.bottom)
            blocks.push_back(box);
        const std::unique_ptr<char[]> paragraph(it->GetUTF8Text(tesseract::RIL_PARA));
        if (paragraph) blocks.back().text += paragraph.get();
    } while (it->Next(tesseract::RIL_PARA));

    const auto sideBySide = [](const Found& a, const Found& b) {
        const bool sameHeight = a.top < b.bottom && b.top < a.bottom;
        const bool apart = a.right <= b.left || b.right <= a.left;
        return sameHeight && apart;
    };
    bool columns = false;
    for (size_t i = 0; i < blocks.size() && !columns; ++i)
        for (size_t j = i + 1; j < blocks.size() && !columns; ++j) columns = sideBySide(blocks[i], blocks[j]);
    if (!columns)
        std::stable_sort(blocks.begin(), blocks.end(), [](const Found& a, const Found& b) { return a.top < b.top; });
    std::string text;
    for (const Found& block : blocks) text += block.text;
    return text;
}

class Image;
class Layout;

class Block final : public Counted<IOcrBlock> {
public:
    struct Box {
        int left, top, right, bottom;
    };
    int ClearRegion() override
    {
        m_boxes.clear();
        return 0;
    }
    int AddRect(int left, int top, int right, int bottom) override
    {
        if (right < left || bottom < top) return kInvalidArgument;
        m_boxes.push_back({left, top, right, bottom});
        return 0;
    }
    const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    std::vector<Box> m_boxes;
};

class Layout final : public Counted<IOcrLayout> {
public:
    ~Layout() override
    {
        for (Block* block : m_blocks) block->Release();
    }
    int AddBlock(IOcrBlock* block) override
    {
        if (!block) return kInvalidArgument;
        auto* own = static_cast<Block*>(block);
        own->AddRef();
        m_blocks.push_back(own);
        return 0;
    }
    const std::vector<Block*>& Blocks() const { return m_blocks; }
    std::string text;

private:
    std::vector<Block*> m_blocks;
};

class RecognizerParams final : public Counted<IOcrRecognizerParams> {
public:
    int SetLanguages(const char* languages) override;
};

class ExportParams final : public Counted<IOcrExportParams> {
public:
    int SetPageBreaks(int on) override
    {
        pageBreaks = on != 0;
        return 0;
    }
    bool pageBreaks = true;
};

class Image final : public Counted<IOcrImage> {
public:
    explicit Image(PIX* pix) : m_pix(pix) {}
    ~Image() override { pixDestroy(&m_pix); }
    int GetWidth(int* width) override
    {
        if (!width) return kInvalidArgument;
        *width = pixGetWidth(m_pix);
        return 0;
    }
    int GetHeight(int* height) override
    {
        if (!height) return kInvalidArgument;
        *height = pixGetHeight(m_pix);
        return 0;
    }
    int Recognize(IOcrLayout* layout, IOcrRecognizerParams* params) override;
    PIX* Pix() const { return m_pix; }
    // The resolution the file gives, 300 when it gives none.
    int Resolution() const
    {
        const int dpi = pixGetXRes(m_pix);
        return dpi > 0 ? dpi : 300;
    }

private:
    PIX* m_pix;
};

class BlocksRecognizer final : public Counted<IOcrBlocksRecognizer> {
public:
    int RecognizeBlocks(IOcrImage* image, IOcrLayout* layout, IOcrRecognizerParams* params) override;
};

class Engine final : public Counted<IOcrEngine> {
public:
    ~Engine() override
    {
        if (g_engine == this) g_engine = nullptr;
    }

    int LoadImageFile(const char* path, int flags, IOcrImage** image) override
    {
        if (!path || !image) return Fail(kInvalidArgument, "No image file given");
        *image = nullptr;
        PIX* pix = pixRead(path);
        if (!pix) return Fail(kFailed, std::string("Cannot read the image file ") + path);
        *image = new Image(pix);
        return 0;
    }
    int CreateLayout(IOcrLayout** layout) override { return Make(layout, new Layout); }
    int CreateRecognizerParams(IOcrRecognizerParams** params) override { return Make(params, new RecognizerParams); }
    int CreateBlocksRecognizer(IOcrBlocksRecognizer** recognizer) override
    {
        return Make(recognizer, new BlocksRecognizer);
    }
    int CreateBlock(int type, IOcrBlock** block) override
    {
        if (type != kOcrBlockText) return Fail(kInvalidArgument, "Unknown block type");
        return Make(block, new Block);
    }
    int CreateExportParams(IOcrExportParams** params) override { return Make(params, new ExportParams); }

    int ExportLayout(IOcrLayout* layout, const char* path, int format, IOcrExportParams* params) override
    {
        if (!layout || !path) return Fail(kInvalidArgument, "No layout or file given");
        if (format != kOcrExportText) return Fail(kInvalidArgument, "Unknown export format");
        const std::string& text = static_cast<Layout*>(layout)->text;
        std::string out;
        out.reserve(text.size() + text.size() / 16 + 2);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
            out += text[i];
        }
        if (!params || static_cast<ExportParams*>(params)->pageBreaks) out += '\f';
        std::FILE* file = std::fopen(path, "wb");
        if (!file) return Fail(kFailed, std::string("Cannot write ") + path);
        const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
        if (std::fclose(file) != 0 || !written) {
            std::remove(path);
            return Fail(kFailed, std::string("Cannot write ") + path);
        }
        return 0;
    }

    const char* GetErrorDescription() override { return m_error.c_str(); }

    int SetProgressCallback(OcrProgressFunction callback, void* context) override
    {
        m_progress = callback;
        m_progressContext = callback ? context : nullptr;
        return 0;
    }

    int Fail(int code, std::string description)
    {
        m_error = std::move(description);
        return code;
    }

    void SetLanguages(std::vector<std::string> codes) { m_wanted = std::move(codes); }

    // Tesseract, set up for the languages last asked for; null after an error noted.
    tesseract::TessBaseAPI* Api()
    {
        std::string languages = LanguageString();
        if (languages.empty()) return nullptr;
        if (m_api && languages == m_initialised) return m_api.get();
        m_api = std::make_unique<tesseract::TessBaseAPI>();
        if (m_api->Init(nullptr, languages.c_str()) != 0) {
            m_api.reset();
            m_initialised.clear();
            Fail(kFailed, "No language data for " + languages);
            return nullptr;
        }
        m_initialised = languages;
        return m_api.get();
    }

    // Reads the image, or the part the rectangle gives, in the segmentation mode; the text is
    // appended to `text`. The read is `part` of `parts` for the progress reported.
    int Read(const Image& image, tesseract::PageSegMode mode, const Block::Box* box, std::string& text, int part = 0,
             int parts = 1)
    {
        tesseract::TessBaseAPI* api = Api();
        if (!api) return kFailed;
        api->SetPageSegMode(mode);
        api->SetImage(image.Pix());
        api->SetSourceResolution(image.Resolution());
        if (box) {
            const int right = std::min(box->right, pixGetWidth(image.Pix()) - 1);
            const int bottom = std::min(box->bottom, pixGetHeight(image.Pix()) - 1);
            const int left = std::max(box->left, 0), top = std::max(box->top, 0);
            if (right < left || bottom < top) return 0;
            api->SetRectangle(left, top, right - left + 1, bottom - top + 1);
        }
        std::unique_ptr<char[]> found;
        bool stopped = false;
        {
            OneThread oneThread;
            ProgressRelay relay(m_progress, m_progressContext, part, parts);
            const int recognised = api->Recognize(&relay);
            stopped = relay.Stopped();
            if (recognised == 0 && !stopped) {
                if (mode == tesseract::PSM_SINGLE_BLOCK) {
                    found.reset(api->GetUTF8Text());
                } else {
                    const std::string read = ReadBlocksTopDown(*api);
                    found.reset(new char[read.size() + 1]);
                    std::copy(read.c_str(), read.c_str() + read.size() + 1, found.get());
                }
            }
        }
        api->Clear();
        if (stopped) return Fail(kOcrCancelled, "The recognition was cancelled");
        if (!found) return Fail(kFailed, "The recognition failed");
        text += found.get();
        return 0;
    }

private:
    template <class Interface, class Object> int Make(Interface** out, Object* object)
    {
        if (!out) {
            object->Release();
            return Fail(kInvalidArgument, "No place for the object given");
        }
        *out = object;
        return 0;
    }

    // The languages asked for whose data is installed, English among them, joined by "+".
    std::string LanguageString()
    {
        if (m_available.empty()) {
            tesseract::TessBaseAPI probe;
            if (probe.Init(nullptr, "eng") != 0) {
                Fail(kFailed, "No language data for eng");
                return {};
            }
            probe.GetAvailableLanguagesAsVector(&m_available);
        }
        std::vector<std::string> chosen;
        for (const std::string& code : m_wanted)
            if (std::find(m_available.begin(), m_available.end(), code) != m_available.end() &&
                std::find(chosen.begin(), chosen.end(), code) == chosen.end())
                chosen.push_back(code);
        if (std::find(chosen.begin(), chosen.end(), "eng") == chosen.end()) chosen.push_back("eng");
        std::string joined;
        for (const std::string& code : chosen) {
            if (!joined.empty()) joined += '+';
            joined += code;
        }
        return joined;
    }

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    std::string m_initialised;
    std::vector<std::string> m_available;
    std::vector<std::string> m_wanted{"eng"};
    std::string m_error;
    OcrProgressFunction m_progress = nullptr;
    void* m_progressContext = nullptr;
};

int RecognizerParams::SetLanguages(const char* languages)
{
    if (!languages || !g_engine) return kInvalidArgument;
    std::vector<std::string> codes;
    std::string list(languages);
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string code = LanguageCode(list.substr(start, comma - start));
        if (!code.empty()) codes.push_back(code);
        start = comma + 1;
    }
    g_engine->SetLanguages(std::move(codes));
    return 0;
}

int Image::Recognize(IOcrLayout* layout, IOcrRecognizerParams*)
{
    if (!layout || !g_engine) return kInvalidArgument;
    auto* own = static_cast<Layout*>(layout);
    own->text.clear();
    return g_engine->Read(*this, tesseract::PSM_AUTO, nullptr, own->text);
}

int BlocksRecognizer::RecognizeBlocks(IOcrImage* image, IOcrLayout* layout, IOcrRecognizerParams*)
{
    if (!image || !layout || !g_engine) return kInvalidArgument;
    auto* own = static_cast<Layout*>(layout);
    own->text.clear();
    int parts = 0;
    for (const Block* block : own->Blocks()) parts += int(block->Boxes().size());
    int part = 0;
    for (const Block* block : own->Blocks())
        for (const Block::Box& box : block->Boxes())
            if (const int result = g_engine->Read(*static_cast<Image*>(image), tesseract::PSM_SINGLE_BLOCK, &box,
                                                  own->text, part++, parts))
                return result;
    return 0;
}

}  // namespace

OCR_EXPORT int GetEngineObject(IOcrEngine** engine)
{
    if (!engine) return kInvalidArgument;
    if (!g_engine) {
        g_engine = new Engine;
    } else {
        g_engine->AddRef();
    }
    *engine = g_engine;
    return 0;
}

// Refused while the engine object is still held.
OCR_EXPORT int DeinitializeEngine()
{
    return g_engine ? kFailed : 0;
}
