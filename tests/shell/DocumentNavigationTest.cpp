// A command family works on the parts it is given, without the document: the page commands
// of the stored-document navigation are enabled by the page list, ask the save questions
// before each move (a Cancel keeps the page), open the page's image file and tell that the
// state changed.
#include "shell/DocumentNavigation.h"

#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/DocumentEvents.h"
#include "shell/DocumentFile.h"
#include "shell/DocumentUser.h"
#include "shell/PageState.h"

#include <gtest/gtest.h>

namespace {

class FakeFile : public IDocumentFile {
public:
    QString GetPathName() const override { return {}; }
    bool IsModified() const override { return false; }
    void SetModifiedFlag(bool) override {}
    bool SaveModified() override { return saveAnswer; }
    bool KeepChangedPage() override { return false; }
    QString GetPageWorkPath() const override { return {}; }
    bool OnOpenDocument(const QString& path) override
    {
        opened.append(path);
        return true;
    }
    void DeleteContents() override {}
    QString GetPageFileName(bool) const override { return {}; }

    bool saveAnswer = true;  // false: the user cancelled a save question
    QStringList opened;
};

class FakeEvents : public IDocumentEvents {
public:
    void StateChanged() override { ++changes; }
    void UpdateAllViews() override {}
    ViewMode GetViewMode() const override { return mode; }
    void SetViewMode(ViewMode m) override { mode = m; }
    void SetViewModeKeepingView(ViewMode m) override { mode = m; }
    void ShowView(ViewMode m) override { mode = m; }
    void RenewView() override {}

    int changes = 0;
    ViewMode mode = ViewMode::Image;
};

}  // namespace

TEST(DocumentNavigation, PageCommandsFollowThePageListAndAskBeforeEachMove)
{
    CPageState page;
    CDocumentUser user(nullptr);
    FakeFile file;
    FakeEvents events;
    CDocumentNavigation navigation(page, user, file, events);
    CCommandTable table;
    navigation.Register(table);
    auto enabled = [&table](int id) { return table.State(id).enabled; };

    for (int id : {Cmd::NextPage, Cmd::PreviousPage, Cmd::FirstPage, Cmd::LastPage})
        EXPECT_FALSE(enabled(id)) << "no document, command " << id;

    navigation.SetDocument("report", {"/pages/one.tif", "/pages/two.tif", "/pages/three.tif"}, 0);
    EXPECT_TRUE(enabled(Cmd::NextPage));
    EXPECT_TRUE(enabled(Cmd::LastPage));
    EXPECT_FALSE(enabled(Cmd::PreviousPage));
    EXPECT_FALSE(enabled(Cmd::FirstPage));

    const int changesBefore = events.changes;
    ASSERT_TRUE(table.Run(Cmd::NextPage));
    EXPECT_EQ(navigation.GetCurrentPageIndex(), 1);
    EXPECT_EQ(file.opened, QStringList{"/pages/two.tif"});
    EXPECT_GT(events.changes, changesBefore);
    for (int id : {Cmd::NextPage, Cmd::PreviousPage, Cmd::FirstPage, Cmd::LastPage})
        EXPECT_TRUE(enabled(id)) << "middle page, command " << id;

    // Cancel at the save question: the page stays.
    file.saveAnswer = false;
    EXPECT_TRUE(table.Run(Cmd::LastPage));
    EXPECT_EQ(navigation.GetCurrentPageIndex(), 1);
    EXPECT_EQ(file.opened.size(), 1);

    file.saveAnswer = true;
    ASSERT_TRUE(table.Run(Cmd::LastPage));
    EXPECT_EQ(navigation.GetCurrentPageIndex(), 2);
    EXPECT_EQ(file.opened.last(), "/pages/three.tif");
    EXPECT_FALSE(enabled(Cmd::NextPage));
    EXPECT_FALSE(table.Run(Cmd::NextPage));
    EXPECT_EQ(navigation.GetCurrentPageIndex(), 2);
}
