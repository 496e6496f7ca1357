// What a page answers for the results made from its image: a result holds while the image
// it was made from is the page's, and is answered as absent once the image is replaced or
// its pixels change, without anybody dropping it.
#include "shell/PageState.h"

#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Layout.h"
#include "layout/model/LevelLay.h"
#include "layout/stored/LayoutRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::unique_ptr<CReducedBitmap> SmallReducedPage()
{
    const std::vector<std::uint8_t> bits(8 * 2, 0);
    return std::make_unique<CReducedBitmap>(bits.data(), 8, 16, 2, 2);
}

// A page with every image result made from its current image.
void Analyse(CPageState& page)
{
    page.SetSpreadFactor(1.5);
    page.SetReducedPage(SmallReducedPage());
    page.SetLayout(std::make_unique<CLayout>(), true);
}

}  // namespace

TEST(PageState, ResultsGoStaleWhenTheImageTheyWereMadeFromChanges)
{
    struct Case {
        const char* change;
        void (*apply)(CPageState&);
    };
    const Case cases[] = {
        {"new image", [](CPageState& p) { p.SetImage(std::make_unique<CPageImage>()); }},
        {"pixels changed", [](CPageState& p) { p.ImagePixelsChanged(); }},
        {"cleared", [](CPageState& p) { p.Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        CPageState page;
        page.SetImage(std::make_unique<CPageImage>());
        Analyse(page);
        ASSERT_TRUE(page.HasSpreadFactor());
        ASSERT_NE(page.ReducedPage(), nullptr);
        ASSERT_NE(page.Layout(), nullptr);
        EXPECT_TRUE(page.FeaturesComputed());

        c.apply(page);
        EXPECT_FALSE(page.HasSpreadFactor());
        EXPECT_EQ(page.ReducedPage(), nullptr);
        EXPECT_EQ(page.Layout(), nullptr);

        // Made again from the image as it is now, they hold again.
        Analyse(page);
        EXPECT_TRUE(page.HasSpreadFactor());
        EXPECT_NE(page.ReducedPage(), nullptr);
        EXPECT_NE(page.Layout(), nullptr);
    }
}

TEST(PageState, AStoredLayoutHoldsWithoutAnImageUntilInvalidated)
{
    CPageState page;
    page.Clear();
    auto stored = std::make_unique<CLayout>();
    CLayout* kept = stored.get();
    page.SetLayout(std::move(stored));
    EXPECT_EQ(page.Layout(), kept);
    EXPECT_FALSE(page.FeaturesComputed());  // not analysed here
    page.SetLayoutModified(true);

    page.InvalidateLayout();
    EXPECT_EQ(page.Layout(), nullptr);
    EXPECT_TRUE(page.LayoutModified());  // what the user did stays until the page goes
    page.Clear();
    EXPECT_FALSE(page.LayoutModified());
}

TEST(PageState, BlockEditingKeepsThePageBitsUntilItEnds)
{
    CPageState page;
    EXPECT_FALSE(page.IsEditingBlocks());
    page.BeginBlockEditing();
    EXPECT_TRUE(page.IsEditingBlocks());
    page.EndBlockEditing();
    EXPECT_FALSE(page.IsEditingBlocks());
    EXPECT_FALSE(page.HasSavedPageBits());
    page.BeginBlockEditing();
    page.Clear();
    EXPECT_FALSE(page.IsEditingBlocks());
}

// Basic blocks hold while the image and the thresholds they were segmented with are the
// page's. A layout keeps the thresholds it was analysed with and the mark of the rules it was
// cut by; new thresholds in the dialog leave it shown, and it holds while its mark is the one
// it was cut by.
TEST(PageState, ResultsKeepTheThresholdsAndRulesTheyCameFrom)
{
    CPageState page;
    page.SetImage(std::make_unique<CPageImage>());
    const SmoothingThresholds chosen{30, 5, 4};
    page.SetThresholds(chosen);
    page.SetBasicBlocks(std::make_unique<CLevelLay>());
    ASSERT_NE(page.BasicBlocks(), nullptr);
    page.SetThresholds({31, 5, 4});
    EXPECT_EQ(page.BasicBlocks(), nullptr);
    EXPECT_EQ(page.TakeBasicBlocks(), nullptr);
    page.SetThresholds(chosen);
    EXPECT_EQ(page.BasicBlocks(), nullptr);  // taken, and dropped as stale

    page.SetBasicBlocks(std::make_unique<CLevelLay>());
    page.ImagePixelsChanged();
    EXPECT_EQ(page.BasicBlocks(), nullptr);

    auto analysed = std::make_unique<CLayout>();
    analysed->SetRegionCuts(kCutsOpenGutters);
    page.SetLayout(std::move(analysed), true);
    EXPECT_EQ(page.LayoutSource().thresholds, std::optional(chosen));
    EXPECT_EQ(page.LayoutSource().rulesMark, std::optional(int{kCutsOpenGutters}));
    page.SetThresholds({12, 3, 4});
    ASSERT_NE(page.Layout(), nullptr);
    page.Layout()->SetRegionCuts(StoredRules::NewestMark());
    EXPECT_EQ(page.Layout(), nullptr);

    page.SetLayout(std::make_unique<CLayout>());  // a stored layout: no thresholds of its own
    EXPECT_EQ(page.LayoutSource().thresholds, std::nullopt);
    EXPECT_NE(page.Layout(), nullptr);
}
