// The user, classes, labels and pages the description tests write about, and the comparison
// of a written file with its expected file (kept with LF line ends under
// tests/data/relational; on disk every line end must be CR LF).
#pragma once

#include "layout/model/Layout.h"
#include "platform/Paths.h"
#include "store/ClassLabelHierarchy.h"
#include "store/UserManager.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace DescriptionFixtures {

inline const QString kUser = QStringLiteral("anna");

using TestEnvironment::ReadBytes;

// The expected file's bytes as they must stand on disk.
inline QByteArray ExpectedOnDisk(const QString& name)
{
    const QString path = TestEnvironment::TestDataDir() + QStringLiteral("/relational/expected/") + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing fixture " << path.toStdString();
    QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains('\r')) << "expected files are kept with LF line ends";
    bytes.replace("\n", "\r\n");
    return bytes;
}

inline void ExpectFile(const QString& path, const QString& expectedName)
{
    const QByteArray written = ReadBytes(path);
    const QByteArray expected = ExpectedOnDisk(expectedName);
    EXPECT_EQ(written, expected) << "written to " << path.toStdString() << ":\n"
                                 << written.toStdString() << "\nexpected " << expectedName.toStdString() << ":\n"
                                 << expected.toStdString();
}

inline CBlock* AddBlock(CLayout& layout, int level, const Rect& r, int type, const QStringList& labels = {})
{
    const int index = layout.GetBlockCount(level);
    auto block = std::make_unique<CBlock>(index, r.left, r.top, r.right, r.bottom, type);
    block->SetLabels(labels);
    CBlock* stored = block.get();
    layout.SetBlock(level, index, std::move(block));
    layout.SetBlockCount(level, index + 1);
    return stored;
}

// Four frame2 blocks: 0 a text above text block 1 (aligned on both sides), 2 an image to
// the right of 0 (aligned on top and bottom), 3 far away with no type.
inline std::unique_ptr<CLayout> FourBlockPage(const QString& documentClass)
{
    auto layout = std::make_unique<CLayout>();
    layout->SetDocumentClass(documentClass);
    layout->SetImageLength(3300);
    layout->SetImageWidth(2400);
    AddBlock(*layout, kLevelFrame2, {10, 10, 110, 30}, kBlockText, {"Sender"});
    AddBlock(*layout, kLevelFrame2, {10, 40, 110, 60}, kBlockText, {"Date"});
    AddBlock(*layout, kLevelFrame2, {150, 10, 250, 30}, kBlockImage, {"undefined"});
    AddBlock(*layout, kLevelFrame2, {400, 300, 450, 320}, kBlockUnclassified, {"Date", "Sender"});
    return layout;
}

// Appends a section of `blocks` to the layout, numbered after the sections before it, below
// `column` (number 1).
inline void AddSection(CLayout& layout, const CColumn& column, const Rect& r, CBlockList blocks)
{
    auto area = std::make_unique<CSection>(r);
    area->SetNumber(static_cast<int>(layout.GetSections().size()) + 1);
    area->SetParentNumber(1);
    area->SetParentName(column.GetName());
    area->MakeName();
    area->SetBlocks(std::move(blocks));
    layout.GetSections().push_back(std::move(area));
}

// One column c_0_0_600_800 cut into the sections s_0_0_600_100 (one text block) and
// s_0_120_600_800 (two text blocks and an image).
inline std::unique_ptr<CLayout> ColumnOfTwoSections()
{
    auto layout = std::make_unique<CLayout>();
    layout->SetImageLength(3200);
    layout->SetImageWidth(2400);
    layout->SetResolution(300);
    CBlock* heading = AddBlock(*layout, kLevelBasicBlocks, {10, 10, 590, 90}, kBlockText);
    CBlock* first = AddBlock(*layout, kLevelBasicBlocks, {10, 130, 590, 200}, kBlockText);
    CBlock* picture = AddBlock(*layout, kLevelBasicBlocks, {10, 210, 590, 500}, kBlockImage);
    CBlock* last = AddBlock(*layout, kLevelBasicBlocks, {10, 510, 590, 790}, kBlockText);

    auto column = std::make_unique<CColumn>(Rect(0, 0, 600, 800));
    column->SetNumber(1);
    column->MakeName();
    column->SetParentName(RegionName(Rect(0, 0, 600, 800)));
    column->SetBlocks({heading, first, picture, last});
    const auto section = [&](const Rect& r, CBlockList blocks) { AddSection(*layout, *column, r, std::move(blocks)); };
    section(Rect(0, 0, 600, 100), {heading});
    section(Rect(0, 120, 600, 800), {first, picture, last});
    layout->GetColumns().push_back(std::move(column));
    return layout;
}

// A user with the classes Letter (labels Sender and Date) and, below it, Invoice (labels
// Total and Sender), memo without labels and reject; every label tree holds "undefined".
class DescriptionTest : public TestEnvironment::TestDatabase {
protected:
    void SetUp() override
    {
        TestDatabase::SetUp();
        if (HasFatalFailure()) return;
        for (const QString& folder : {Paths::UserClassifDir(kUser), Paths::UserLayoutDir(kUser), Paths::RecogDir()})
            ASSERT_TRUE(QDir().mkpath(folder));
        CClassLabelHierarchy classes;
        classes.AppendClass(StoredName("ROOT"), StoredName("Letter"), StoredNames({"ROOT", "ROOT", "ROOT"}),
                            StoredNames({"undefined", "Sender", "Date"}));
        classes.AppendClass(StoredName("ROOT"), StoredName("memo"), StoredNames({"ROOT"}), StoredNames({"undefined"}));
        classes.AppendClass(StoredName("ROOT"), StoredName("reject"));
        classes.AppendClass(StoredName("Letter"), StoredName("Invoice"), StoredNames({"ROOT", "ROOT", "ROOT"}),
                            StoredNames({"Total", "undefined", "Sender"}));
        CUserManager manager;
        manager.SaveClassesAndLabels(classes, kUser);
        manager.CreateClassDirectories(classes, kUser);
    }

    static QStringList Chain(const QString& className)
    {
        CClassLabelHierarchy classes;
        CUserManager::GetClasses(kUser, classes);
        return classes.ClassPath(classes.FindClass(StoredName(className)));
    }
};

}  // namespace DescriptionFixtures
