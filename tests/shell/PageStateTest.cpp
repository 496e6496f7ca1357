// What a page answers for the results made from its image: a result holds while the image
// it was made from is the page's, and is answered as absent once the image is replaced or
// its pixels change, without anybody dropping it.
#include "shell/PageState.h"

#include "layout/Layout.h"
#include "layout/PageImage.h"
#include "layout/ReducedBitmap.h"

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
