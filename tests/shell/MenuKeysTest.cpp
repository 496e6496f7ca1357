// A command's Alt+letter key and a top menu's Alt+letter are one key: when both exist, Qt finds
// the key ambiguous and neither works (OCR's Alt+O against Operate, Show Label's Alt+H against
// Help). Commands keep their keys; every other menu keeps its letter.
#include "tests/shell/ShellFixture.h"

#include "shell/CommandIds.h"

#include <QAction>
#include <QMenuBar>

namespace {

class MenuKeys : public ShellFixture {};

QKeySequence Mnemonic(const QString& title)
{
    const qsizetype mark = title.indexOf(QLatin1Char('&'));
    if (mark < 0 || mark + 1 >= title.size()) return {};
    return QKeySequence(QStringLiteral("Alt+") + title.at(mark + 1).toUpper());
}

}  // namespace

TEST_F(MenuKeys, NoTopMenuTakesACommandsKey)
{
    ASSERT_TRUE(Start("root", "s3cret"));
    QList<QKeySequence> commandKeys;
    for (QAction* action : Commands().findChildren<QAction*>()) commandKeys.append(action->shortcuts());

    QStringList titles;
    for (QAction* top : Frame().menuBar()->actions()) {
        titles.append(top->text());
        const QKeySequence mnemonic = Mnemonic(top->text());
        EXPECT_FALSE(!mnemonic.isEmpty() && commandKeys.contains(mnemonic)) << top->text().toStdString();
    }
    // The commands whose keys the menus' letters hid keep them.
    for (int id : {Cmd::Ocr, Cmd::ShowLabel, Cmd::ViewLayout, Cmd::ViewRuleDescription})
        EXPECT_FALSE(Commands().Action(id)->shortcut().isEmpty()) << id;
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "Operate", "Parameters", "Learning", "&Management", "Help"}));
}
