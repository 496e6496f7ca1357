/*
 * Runs an external OCR engine over a layout's level-4 blocks. For each enabled block it saves the
 * block's image to an exchange file, has the engine read it and export plain text to a second
 * file, then reads that text into the block. The constructor loads the engine, and ReleaseEngine
 * or the destructor unloads it once. After a failed load or a release, every recognition call does
 * nothing. Failures are gathered for TakeProblems rather than shown, and Cancel is checked between
 * blocks and, through a callback, while the engine reads.
 */
#include "output/OcrDriver.h"

#include "layout/image/PageImage.h"
#include "layout/model/Block.h"
#include "layout/model/Layout.h"
#include "output/OcrEngine.h"
#include "output/OcrEngineLoader.h"
#include "platform/Progress.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>

const QString COcrDriver::kLanguages = QStringLiteral("German,Czech,English,Italian");
const QString COcrDriver::kImageFileName = QStringLiteral("ocr_tmp.TIF");
const QString COcrDriver::kTextFileName = QStringLiteral("ocr_tmp.TXT");

namespace {

// An engine call that failed, with its code.
struct EngineCallFailed {
    int code;
};

// Any nonzero result throws, so the first failing engine call ends RunEngine's sequence. The Held
// objects made so far then release themselves.
void Check(int result)
{
    if (result != 0) throw EngineCallFailed{result};
}

// One engine object, given back when the sequence ends however it ends.
template <class T> class Held {
public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (m_object) m_object->Release();
    }
    T** Out() { return &m_object; }
    T* operator->() const { return m_object; }
    T* get() const { return m_object; }

private:
    T* m_object = nullptr;
};

// Asked by the engine after every word it reads: stops the reading once Cancel is pressed.
int StopOnCancel(void* progress, int)
{
    return static_cast<const IProgress*>(progress)->CancelRequested() ? 1 : 0;
}

// The engine asks the progress whether to go on while this lives.
class AskedWhileReading {
public:
    AskedWhileReading(IOcrEngine& engine, IProgress& progress) : m_engine(engine)
    {
        m_engine.SetProgressCallback(&StopOnCancel, &progress);
    }
    // Clearing the callback keeps the engine from calling a progress that may be gone, such as one
    // that RecognizeBlock owns.
    ~AskedWhileReading() { m_engine.SetProgressCallback(nullptr, nullptr); }
    AskedWhileReading(const AskedWhileReading&) = delete;
    AskedWhileReading& operator=(const AskedWhileReading&) = delete;

private:
    IOcrEngine& m_engine;
};

}  // namespace

COcrDriver::COcrDriver()
{
    // After a failed load the driver counts as released. ReleaseEngine then never unloads, and
    // every recognition call returns at once.
    if (!LoadEngine()) {
        m_problems.push_back({QStringLiteral("Error while loading Veltra OCR Engine"), PromptIcon::Information});
        m_engineLoaded = 0;
        m_engineReleased = true;
        return;
    }
    m_engineLoaded = 1;
    // The exchange files live in a folder only this driver writes, named by absolute paths, so
    // neither the working folder nor another program's file of the same name takes part.
    m_exchangeDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/veltra-ocr-XXXXXX"));
    // If the folder cannot be made, both paths stay empty, and the text check in RecognizeBlock
    // then reports an error instead of reading.
    if (m_exchangeDir->isValid()) {
        m_imageFile = m_exchangeDir->filePath(kImageFileName);
        m_textFile = m_exchangeDir->filePath(kTextFileName);
    }
    m_executable = QString();
    m_languages = kLanguages;
}

COcrDriver::~COcrDriver()
{
    ReleaseEngine();
}

int COcrDriver::ReleaseEngine()
{
    // The flag is set before unloading, so a failed unload is reported once and never retried. A
    // result of 1 means unloaded or already released.
    if (m_engineReleased) return 1;
    m_engineReleased = true;
    if (UnloadEngine()) return 1;
    m_problems.push_back({QStringLiteral("Error while unloading Veltra OCR Engine"), PromptIcon::Information});
    return 0;
}

Problems COcrDriver::TakeProblems()
{
    Problems problems;
    // Swapping leaves the driver with no problems, so each is handed out once.
    problems.swap(m_problems);
    return problems;
}

bool COcrDriver::IsBlockEnabled(const CBlock* block) const
{
    if (!block) return false;
    // With no label filter, or for a block without labels, every block is read. Otherwise one of
    // its stored labels must be among m_labels.
    if (m_labels.isEmpty() || block->GetLabelList().isEmpty()) return true;
    for (const QString& label : block->GetLabelList())
        if (m_labels.contains(ClassLabelName::FromStore(label))) return true;
    return false;
}

Rect COcrDriver::RecognitionRect(const Rect& r)
{
    // Converts layout units to image pixels with a margin of 4 sideways and 1 vertically. For
    // example, 10, 20, 50, 30 gives 36, 79, 204, 121.
    return Rect(r.left * 4 - 4, r.top * 4 - 1, r.right * 4 + 4, r.bottom * 4 + 1);
}

void COcrDriver::Step(IProgress& progress, const QString& text)
{
    progress.StepIt();
    progress.SetText(text);
}

int COcrDriver::RecognizeLayout(CLayout* layout, CPageImage* image, IProgress* given)
{
    if (!m_engineLoaded || m_engineReleased) return 0;
    if (!layout) return 1;
    const int blocks = layout->GetBlockCount(4);
    int count = 0;
    // Enabled blocks are counted first so the range is sized by the blocks that will be read.
    for (int i = 0; i < blocks; ++i)
        if (IsBlockEnabled(layout->GetBlock(4, i))) ++count;
    std::unique_ptr<IProgress> own;
    if (!given) {
        own = m_progressFactory ? m_progressFactory() : nullptr;
        if (!own) own = std::make_unique<NullProgress>();
    }
    IProgress& progress = given ? *given : *own;
    progress.SetRange(0, count * kStepsPerBlock, 1);
    // Cancel is checked before each block, and the block being read stops inside the engine. The
    // result is 1 even after Cancel or for a null layout.
    for (int i = 0; i < blocks && !progress.CancelRequested(); ++i) {
        CBlock* block = layout->GetBlock(4, i);
        if (IsBlockEnabled(block)) RecognizeBlock(block, image, &progress);
    }
    progress.Hide();
    return 1;
}

void COcrDriver::RecognizeBlock(CBlock* block, CPageImage* image, IProgress* given)
{
    if (!m_engineLoaded || m_engineReleased || !block || !image) return;
    std::unique_ptr<IProgress> own;
    // Without a caller's progress, this one block owns the bar and its range. With one, the caller
    // has already set the range.
    if (!given) {
        own = m_progressFactory ? m_progressFactory() : nullptr;
        if (!own) own = std::make_unique<NullProgress>();
        // One step more than the range would leave the bar past its end.
        own->SetRange(0, kStepsPerBlock, 1);
    }
    IProgress& progress = given ? *given : *own;
    progress.Show();

    Step(progress, QStringLiteral("Recognize Block ") + QString::number(block->GetNumber()));
    const Rect rect = RecognitionRect(block->GetRect());
    // Old exchange files are removed first, so a failed save or export cannot feed an earlier
    // block's image or text into this one.
    QFile::remove(m_textFile);
    QFile::remove(m_imageFile);

    Step(progress, QStringLiteral("OCR: Document formatting.."));
    image->SaveBlockImage(rect, m_imageFile);

    Step(progress, QStringLiteral("Start OCR process"));
    const bool recognised = RunEngine(progress);

    Step(progress, QStringLiteral("Ended OCR process"));
    // On failure or Cancel, the block keeps its earlier text.
    if (recognised) {
        // The engine's error was shown already; no text is read after one, so no file of an
        // earlier area can end up in this block.
        QFile text(m_textFile);
        if (m_textFile.isEmpty() || !text.open(QIODevice::ReadOnly)) {
            m_problems.push_back({QStringLiteral("An error occurred!"), PromptIcon::None});
        } else {
            // The open only proves the file exists; ReadWholeFile does the reading.
            text.close();
            block->SetText(ReadWholeFile(m_textFile));
        }
    }
    if (own) own->Hide();
}

bool COcrDriver::RunEngine(IProgress& progress)
{
    IOcrEngine* engine = GetOcrEngine();
    // Returns false without an engine object, at Cancel, and on a failed call; only the last
    // records a problem.
    if (!engine) return false;
    try {
        Step(progress, QStringLiteral("OCR: Loading image..."));
        Held<IOcrImage> image;
        Check(engine->LoadImageFile(QFile::encodeName(m_imageFile).constData(), 0, image.Out()));
        int w = 0, h = 0;
        Check(image->GetWidth(&w));
        Check(image->GetHeight(&h));
        // These are the last pixel's coordinates. A 300 by 100 image gives W 299 and H 99, so it
        // counts as small.
        const int W = w - 1, H = h - 1;

        Step(progress, QStringLiteral("OCR: Setup..."));
        Held<IOcrLayout> layout;
        Check(engine->CreateLayout(layout.Out()));
        Held<IOcrRecognizerParams> params;
        Check(engine->CreateRecognizerParams(params.Out()));
        Check(params->SetLanguages(m_languages.toUtf8().constData()));

        Step(progress, QStringLiteral("OCR: Reading..."));
        // Declared after the image, layout and params, so the callback is removed before they are
        // released.
        const AskedWhileReading asked(*engine, progress);
        if (H < 100 || W < 300) {
            // A small area is one block of text: the engine's own block finding would lose it.
            progress.SetText(QStringLiteral("OCR: Reading small block..."));
            Held<IOcrBlocksRecognizer> recognizer;
            Check(engine->CreateBlocksRecognizer(recognizer.Out()));
            Held<IOcrBlock> block;
            Check(engine->CreateBlock(kOcrBlockText, block.Out()));
            Check(block->ClearRegion());
            Check(block->AddRect(0, 0, W, H));
            Check(layout->AddBlock(block.get()));
            Check(recognizer->RecognizeBlocks(image.get(), layout.get(), nullptr));
        } else {
            Check(image->Recognize(layout.get(), params.get()));
        }

        Step(progress, QStringLiteral("OCR: Saving results..."));
        Held<IOcrExportParams> exportParams;
        Check(engine->CreateExportParams(exportParams.Out()));
        Check(exportParams->SetPageBreaks(0));
        Check(engine->ExportLayout(layout.get(), QFile::encodeName(m_textFile).constData(), kOcrExportText,
                                   exportParams.get()));
        return true;
    } catch (const EngineCallFailed& failed) {
        // Stopped at the user's Cancel: the area keeps its text, and there is nothing to tell.
        if (failed.code == kOcrCancelled) return false;
        const char* description = engine->GetErrorDescription();
        QString text = description ? QString::fromUtf8(description) : QString();
        // Without a description, the code is shown as 8 hex digits: 5 gives 0x00000005.
        if (text.isEmpty())
            text =
                QStringLiteral("Unknown error 0x%1").arg(static_cast<unsigned>(failed.code), 8, 16, QLatin1Char('0'));
        m_problems.push_back({text, PromptIcon::Information});
        return false;
    }
}
