// The help book and its window: every link and topic of the book leads somewhere, the
// search finds pages by their words, Help Topics opens the contents, F1 the active view's
// page, and context help the page about what is clicked.
#include "tests/shell/ShellFixture.h"

#include "shell/CommandIds.h"
#include "shell/HelpBook.h"
#include "shell/HelpWindow.h"
#include "shell/TiffView.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QWhatsThis>

namespace {

QStringList Files(const QList<const HelpPage*>& pages)
{
    QStringList files;
    for (const HelpPage* page : pages) files.append(page->file);
    return files;
}

// Whether a topic names a page of the book and, when it has one, a section of that page.
::testing::AssertionResult TopicExists(const QString& topic)
{
    const QString file = topic.section(QLatin1Char('#'), 0, 0);
    const QString anchor = topic.section(QLatin1Char('#'), 1);
    const HelpPage* page = CHelpBook::Instance().Page(file);
    if (!page) return ::testing::AssertionFailure() << "no page " << file.toStdString();
    if (anchor.isEmpty()) return ::testing::AssertionSuccess();
    for (const HelpSection& section : page->sections)
        if (section.anchor == anchor) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no section " << topic.toStdString();
}

TEST(HelpBook, TheContentsListEveryPageAndEveryLinkLeadsToAPageAndSection)
{
    const CHelpBook& book = CHelpBook::Instance();
    QStringList files;
    for (const HelpPage& page : book.Pages()) {
        files.append(page.file);
        EXPECT_FALSE(page.title.isEmpty()) << page.file.toStdString();
        EXPECT_FALSE(page.sections.isEmpty()) << page.file.toStdString();
        EXPECT_FALSE(page.text.contains(QLatin1Char('<'))) << page.file.toStdString();
    }
    EXPECT_EQ(files, (QStringList{"index.html", "menus.html", "analysis.html", "views.html", "documents.html",
                                  "learning.html", "files.html"}));

    static const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    int links = 0;
    for (const HelpPage& page : book.Pages()) {
        for (auto it = link.globalMatch(CHelpBook::Html(page.file)); it.hasNext(); ++links) {
            QString topic = it.next().captured(1);
            if (topic.startsWith(QLatin1Char('#'))) topic.prepend(page.file);
            EXPECT_TRUE(TopicExists(topic)) << "in " << page.file.toStdString();
        }
    }
    EXPECT_GT(links, 10);
    for (ViewMode mode : {ViewMode::Image, ViewMode::Skew, ViewMode::Layout, ViewMode::LayoutOverImage,
                          ViewMode::ImageInLayoutView, ViewMode::EditBasicBlocks, ViewMode::CorrectGlobalAnalysis})
        EXPECT_TRUE(TopicExists(CHelpBook::TopicForViewMode(mode))) << static_cast<int>(mode);
    EXPECT_EQ(CHelpBook::Html("../help/index.html"), QString());
    EXPECT_EQ(CHelpBook::Topic(CHelpBook::Url("views.html#skew")), "views.html#skew");
    EXPECT_EQ(CHelpBook::Topic(QUrl("file:///help/views.html")), QString());
}

TEST(HelpBook, SearchFindsThePagesHoldingEveryWord)
{
    const CHelpBook& book = CHelpBook::Instance();
    struct Case {
        const char* query;
        QStringList among;   // pages that must be found
        QStringList absent;  // pages that must not
    };
    const Case cases[] = {
        {"decision tree", {"learning.html", "analysis.html"}, {"documents.html"}},
        {"SKEW line", {"views.html"}, {"files.html"}},
        {"spread factor, thresholds", {"analysis.html"}, {"learning.html"}},
        {"Blocks.dtr", {"learning.html", "files.html"}, {}},
        {"mpd", {"documents.html", "files.html"}, {"learning.html"}},
    };
    for (const Case& c : cases) {
        const QStringList found = Files(book.Search(QString::fromLatin1(c.query)));
        for (const QString& file : c.among) EXPECT_TRUE(found.contains(file)) << c.query << " " << file.toStdString();
        for (const QString& file : c.absent) EXPECT_FALSE(found.contains(file)) << c.query << " " << file.toStdString();
    }
    // The page that talks most about its words comes first.
    EXPECT_EQ(Files(book.Search("skew region")).value(0), "views.html");
    for (const char* nothing : {"xyzzy", "skew xyzzy", "", " ,;- "})
        EXPECT_TRUE(book.Search(nothing).isEmpty()) << nothing;
}

class Help : public ShellFixture {
protected:
    CHelpWindow* Window() { return Frame().findChild<CHelpWindow*>(); }
};

TEST_F(Help, HelpTopicsOpensTheContentsAndItsSearchOpensAPageFound)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    EXPECT_TRUE(Enabled(Cmd::HelpTopics));
    EXPECT_EQ(Window(), nullptr);
    ASSERT_TRUE(Commands().Run(Cmd::HelpTopics));
    CHelpWindow* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->CurrentTopic(), "index.html");
    auto* contents = window->findChild<QTreeWidget*>("Contents");
    ASSERT_NE(contents, nullptr);
    ASSERT_EQ(contents->topLevelItemCount(), CHelpBook::Instance().Pages().size());
    EXPECT_EQ(contents->topLevelItem(2)->text(0), "Analysing a page");
    // A section of the contents opens its page at that section.
    QTreeWidgetItem* skew = contents->topLevelItem(3)->child(1);
    ASSERT_NE(skew, nullptr);
    emit contents->itemClicked(skew, 0);
    EXPECT_EQ(window->CurrentTopic(), "views.html#skew");

    const QStringList titles = window->Search("error correction");
    ASSERT_TRUE(titles.contains("Learning and recognition")) << titles.join(", ").toStdString();
    window->OpenSearchResult(titles.indexOf("Learning and recognition"));
    EXPECT_EQ(window->CurrentTopic(), "learning.html");
    EXPECT_TRUE(window->Search("xyzzy").isEmpty());

    // Help Topics again brings the same window back to the contents.
    ASSERT_TRUE(Commands().Run(Cmd::HelpTopics));
    EXPECT_EQ(Window(), window);
    EXPECT_EQ(window->CurrentTopic(), "index.html");
    ASSERT_TRUE(Commands().Run(Cmd::DefaultHelp));
    EXPECT_EQ(window->CurrentTopic(), "index.html");
}

TEST_F(Help, F1OpensTheActiveViewsPageAndContextHelpThePageOfWhatIsClicked)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    ASSERT_TRUE(Commands().Run(Cmd::Help));
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->CurrentTopic(), "views.html#image");
    EXPECT_EQ(Commands().Action(Cmd::Help)->shortcut(), QKeySequence(Qt::Key_F1));

    // A click in context-help mode opens the page about the view and ends the mode.
    Window()->ShowContents();
    ASSERT_TRUE(Commands().Run(Cmd::ContextHelp));
    ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
    auto* view = qobject_cast<CTiffView*>(Frame().centralWidget());
    ASSERT_NE(view, nullptr);
    QHelpEvent click(QEvent::WhatsThis, QPoint(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(view->viewport(), &click);
    EXPECT_TRUE(click.isAccepted());
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(Window()->CurrentTopic(), "views.html#image");

    // The other things a click may pick.
    auto* bar = Frame().findChild<QToolBar*>(CMainFrame::kIdToolBar);
    ASSERT_NE(bar, nullptr);
    const auto buttonTopic = [&](int id) {
        return Frame().HelpTopicAt(bar->widgetForAction(Commands().Action(id)), QPoint(1, 1));
    };
    EXPECT_EQ(buttonTopic(Cmd::Rotate), "menus.html#operate");
    EXPECT_EQ(buttonTopic(Cmd::UserAdd), "menus.html#management");
    EXPECT_EQ(buttonTopic(Cmd::NextPage), "documents.html#pages");
    EXPECT_EQ(buttonTopic(Cmd::ContextHelp), "index.html#using");
    EXPECT_EQ(Frame().HelpTopicAt(Frame().statusBar(), QPoint(1, 1)), "views.html#status");
    QMenuBar* menus = Frame().menuBar();
    QStringList menuTopics;
    for (QAction* menu : menus->actions()) {
        const QString topic = Frame().HelpTopicAt(menus, menus->actionGeometry(menu).center());
        EXPECT_TRUE(TopicExists(topic)) << menu->text().toStdString();
        menuTopics.append(topic);
    }
    EXPECT_EQ(menuTopics.value(0), "menus.html#file");
    EXPECT_EQ(menuTopics.size(), 7);

    // An entry of an open menu, clicked after "?", opens the page of its menu and runs nothing.
    Window()->ShowContents();
    QMenu* operate = nullptr;
    for (QAction* top : menus->actions())
        if (top->text().remove('&') == "Operate") operate = top->menu();
    ASSERT_NE(operate, nullptr);
    ASSERT_TRUE(Commands().Run(Cmd::ContextHelp));
    operate->popup(QPoint(0, 0));
    QAction* rotate = Commands().Action(Cmd::Rotate);
    const QPoint at = operate->actionGeometry(rotate).center();
    QMouseEvent release(QEvent::MouseButtonRelease, at, operate->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(operate, &release);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_FALSE(operate->isVisible());
    EXPECT_EQ(Window()->CurrentTopic(), "menus.html#operate");
    EXPECT_EQ(m_prompt.texts(), QStringList{});

    // The help window lies on the screen.
    const QRect screen = Window()->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(Window()->frameGeometry())) << Window()->frameGeometry().y();
}

// The help names the commands an ordinary user finds greyed for want of the administrator
// type: each of them is reserved so in the command table, and no other is named.
TEST_F(Help, TheCommandsTheHelpSaysAreForAdministratorsAreReservedToThem)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    const QString html = CHelpBook::Html("learning.html");
    const qsizetype from = html.indexOf("name=\"administrators\"");
    ASSERT_GE(from, 0);
    const QString paragraph = html.mid(from, html.indexOf("</p>", from) - from);
    static const QRegularExpression bold(QStringLiteral("<b>([^<]*)</b>"));
    QStringList named;
    for (const QRegularExpressionMatch& m : bold.globalMatch(paragraph)) named.append(m.captured(1).simplified());
    named.removeAll("The learning commands are for administrators.");
    QStringList reserved;
    for (QAction* action : Commands().findChildren<QAction*>()) {
        const int id = action->data().toInt();
        if (!Commands().Contains(id) || !Commands().IsAdministratorOnly(id)) continue;
        QString text = action->text().remove('&');
        // The four Blocks Learning entries ("1: Batch", ...) are named together, as their menu.
        if (QRegularExpression(QStringLiteral("^\\d: ")).match(text).hasMatch()) text = "Blocks Learning";
        if (!reserved.contains(text)) reserved.append(text);
    }
    for (const QString& name : named) EXPECT_TRUE(reserved.contains(name)) << name.toStdString();
    // The user commands have a page of their own (Management).
    for (const QString& name : reserved)
        EXPECT_TRUE(named.contains(name) || name == "Add" || name == "Delete" || name == "Modify")
            << name.toStdString();
}

}  // namespace
