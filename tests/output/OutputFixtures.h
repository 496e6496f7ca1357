// Small builders for the rendition tests: blocks appended to a layout level, a class with
// its labels, the XML tools run on written files.
#pragma once

#include "layout/model/Layout.h"
#include "output/HtmlXmlGenerator.h"
#include "store/ClassLabelHierarchy.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace OutputFixtures {

inline CBlock* Add(CLayout& layout, int level, const Rect& r, int type = kBlockText, const QString& label = {},
                   const QString& text = {})
{
    const int index = layout.GetBlockCount(level);
    auto block = std::make_unique<CBlock>(index, r.left, r.top, r.right, r.bottom, type);
    if (!label.isEmpty()) block->AddLabel(label);
    block->SetText(text);
    CBlock* stored = block.get();
    layout.SetBlock(level, index, std::move(block));
    layout.SetBlockCount(level, index + 1);
    return stored;
}

// One class with its labels given as (parent, label) pairs in tree order.
inline CClassLabelHierarchy ClassWithLabels(const QString& name, const QList<QPair<QString, QString>>& labels)
{
    CClassLabelHierarchy hierarchy;
    QStringList parents, names;
    for (const auto& [parent, label] : labels) {
        parents << parent;
        names << label;
    }
    hierarchy.AppendClass(CClassLabelHierarchy::kRoot, StoredName(name), StoredNames(parents), StoredNames(names));
    return hierarchy;
}

using TestEnvironment::ReadBytes;

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a tool of libxml2 or libxslt with an argument vector; a tool that does not start
// fails the test.
inline ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " did not start (scripts/install-deps.sh installs it)";
        return run;
    }
    process.waitForFinished(60000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The file is well formed and valid against the DTD its DOCTYPE names.
inline void ExpectValidXml(const QString& path)
{
    const ToolRun run = RunTool(QStringLiteral("xmllint"), {"--noout", "--valid", "--nonet", path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

// The golden file of tests/data/output with "@USER@" standing for the user folder's file
// URL, "@USERPATH@" for its path, and "\n" for the CR LF the generator writes.
inline QByteArray Golden(const QString& name, const QString& userFolder)
{
    QByteArray golden = ReadBytes(TestEnvironment::TestDataDir() + "/output/" + name);
    EXPECT_FALSE(golden.isEmpty()) << "missing fixture " << name.toStdString();
    golden.replace("\r\n", "\n");
    golden.replace("\n", "\r\n");
    golden.replace("@USERPATH@", userFolder.toUtf8());
    golden.replace("@USER@", Markup::FileUrl(userFolder).toUtf8());
    return golden;
}

}  // namespace OutputFixtures
