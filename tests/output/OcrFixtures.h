// The fake OCR engine as the tests hold it: its library kept loaded by the test (so what the
// test set survives the driver's loads and unloads) and its control reset, the engine library
// pointed at it; and small pages and layouts for the driver to read.
#pragma once

#include "layout/image/PageImage.h"
#include "layout/model/Block.h"
#include "layout/model/Layout.h"
#include "output/OcrEngineLoader.h"
#include "platform/Progress.h"
#include "tests/common/TestEnvironment.h"
#include "tests/output/fake/FakeOcrEngine.h"

#include <QImage>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>

namespace ocrtest {

class FakeEngineFixture : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        m_handle = dlopen(VELTRA_FAKE_OCR_ENGINE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        auto control = reinterpret_cast<FakeOcrControlFunction>(dlsym(m_handle, "FakeOcrEngineControl"));
        ASSERT_NE(control, nullptr);
        m_fake = control();
        m_fake->Reset();
        SetEngineLibraryPath(QStringLiteral(VELTRA_FAKE_OCR_ENGINE));
    }
    void TearDown() override
    {
        // Whatever a test left loaded goes, so the next starts unloaded.
        if (m_fake) m_fake->deinitializeResult = 0;
        while (IsEngineLibraryLoaded() && UnloadEngine()) {}
        SetEngineLibraryPath({});
        if (m_handle) dlclose(m_handle);
        FreshInstall::TearDown();
    }
    FakeOcrControl& fake() { return *m_fake; }

private:
    void* m_handle = nullptr;
    FakeOcrControl* m_fake = nullptr;
};

// A white one-bit page, 300 dpi.
inline std::unique_ptr<CPageImage> WhitePage(const QString& folder, int width = 1200, int height = 800)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(1);
    const QString path = folder + QStringLiteral("/page.png");
    image.save(path, "PNG");
    auto page = std::make_unique<CPageImage>();
    EXPECT_TRUE(page->Load(path).ok());
    return page;
}

// Appends a frame2 block (layout units) with its labels; its number is its position.
inline CBlock* AddFrame2(CLayout& layout, const Rect& rect, const QStringList& labels = {})
{
    const int index = layout.GetBlockCount(4);
    auto block = std::make_unique<CBlock>(index, rect.left, rect.top, rect.right, rect.bottom, kBlockText);
    block->SetLabels(labels);
    CBlock* raw = block.get();
    layout.SetBlock(4, index, std::move(block));
    layout.SetBlockCount(4, index + 1);
    return raw;
}

class RecordingProgress : public IProgress {
public:
    void SetRange(int lower, int upper, int step) override
    {
        this->lower = lower;
        this->upper = upper;
        this->step = step;
    }
    void StepIt() override
    {
        ++steps;
        if (lower + steps * step > upper) ++pastEnd;
    }
    void SetText(const QString& text) override { texts.append(text); }
    void Show() override { ++shown; }

    int lower = 0, upper = 0, step = 0, steps = 0, shown = 0, pastEnd = 0;
    QStringList texts;
};

}  // namespace ocrtest
