#include "platform/ClassLabelName.h"

#include <gtest/gtest.h>

TEST(ClassLabelName, OnlyNamesThatAreAlsoAtomsFoldersAndElementsAreValid)
{
    for (const char* bad :
         {"",     "my class", "tab\there", "a,b", "f(x)", "x)",  "[a]", "a=b", "a.b",    ".",       "ROOT",      "NULL",
          "it's", "a/b",      "1st",       "_x",  "-x",   "a&b", "a<b", "a:b", "\u00aa", "x\u00b2", "\u03b1lpha"}) {
        EXPECT_FALSE(ClassLabelName::IsValid(QString::fromUtf8(bad))) << bad;
        EXPECT_FALSE(ClassLabelName::From(QString::fromUtf8(bad))) << bad;
    }
    for (const char* good : {"letter", "Fattura", "due_date", "fattura-2024", "città", "Root"})
        EXPECT_TRUE(ClassLabelName::IsValid(QString::fromUtf8(good))) << good;
}

TEST(ClassLabelName, EachPlaceHasItsSpelling)
{
    const struct {
        const char* stored;
        const char* atom;
        const char* markup;
    } cases[] = {
        {"Sub_Title", "sub_title", "Sub-Title"},
        {"\u00c9crit", "\u00e9crit", "\u00c9crit"},
        {"a_b_c", "a_b_c", "a-b-c"},
    };
    for (const auto& c : cases) {
        const auto name = ClassLabelName::From(QString::fromUtf8(c.stored));
        ASSERT_TRUE(name) << c.stored;
        EXPECT_EQ(name->Stored(), QString::fromUtf8(c.stored));
        EXPECT_EQ(name->Atom(), QString::fromUtf8(c.atom));
        EXPECT_EQ(name->Markup(), QString::fromUtf8(c.markup));
    }
    EXPECT_TRUE(ClassLabelName::From("Invoice")->SameAs(*ClassLabelName::From("INVOICE")));
    EXPECT_FALSE(ClassLabelName::From("Invoice")->SameAs(*ClassLabelName::From("Invoices")));
}

TEST(ClassLabelName, RejectAndUndefinedNeverHaveExamplesInAnyCase)
{
    for (const char* never : {"reject", "Reject", "UNDEFINED", "undefined"})
        EXPECT_FALSE(ClassLabelName::From(never)->CanHaveExamples()) << never;
    for (const char* usual : {"rejected", "undefined_x", "title"})
        EXPECT_TRUE(ClassLabelName::From(usual)->CanHaveExamples()) << usual;
}

TEST(ClassLabelName, AnAnsweredAtomFindsItsStoredName)
{
    const QStringList stored{"Invoice", "letter", "\u00c9crit", "Memo", "memo"};
    EXPECT_EQ(ClassLabelName::FindByAtom("invoice", stored), "Invoice");
    EXPECT_EQ(ClassLabelName::FindByAtom("letter", stored), "letter");
    EXPECT_EQ(ClassLabelName::FindByAtom(QString::fromUtf8("\u00e9crit"), stored), QString::fromUtf8("\u00c9crit"));
    // A spelling stored exactly wins over an earlier one of the same atom.
    EXPECT_EQ(ClassLabelName::FindByAtom("memo", stored), "memo");
    EXPECT_EQ(ClassLabelName::FindByAtom("fax", stored), "");
    // An answer names a class by its atom exactly: a capital spelling is no atom.
    EXPECT_EQ(ClassLabelName::StoredOfAtom("invoice", stored), "Invoice");
    EXPECT_EQ(ClassLabelName::StoredOfAtom(QString::fromUtf8("\u00e9crit"), stored), QString::fromUtf8("\u00c9crit"));
    EXPECT_EQ(ClassLabelName::StoredOfAtom("memo", stored), "memo");
    EXPECT_EQ(ClassLabelName::StoredOfAtom("Invoice", stored), "");
    EXPECT_EQ(ClassLabelName::StoredOfAtom("MEMO", stored), "");
}

TEST(ClassLabelName, StoredNamesThatClashInMarkupAreSpeltApartAndTheOthersKeepTheirSpelling)
{
    EXPECT_EQ(ClassLabelName::LabelElements("memo", {"title", "a_b", "date"}), (QStringList{"title", "a-b", "date"}));
    // The page's own elements and the class's element give way; of two alike, the first
    // keeps its spelling; a made spelling never takes another label's.
    EXPECT_EQ(ClassLabelName::LabelElements("memo", {"image", "memo", "a_b", "a-b", "a-b-2", "TAB", "tab"}),
              (QStringList{"image-2", "memo-2", "a-b", "a-b-3", "a-b-2", "TAB-2", "tab"}));
    EXPECT_EQ(ClassLabelName::ClassElement("invoice"), "invoice");
    EXPECT_EQ(ClassLabelName::ClassElement("frame1"), "frame1-2");
    EXPECT_EQ(ClassLabelName::LabelElements("line", {"line", "line_2"}), (QStringList{"line-3", "line-2-2"}));
    EXPECT_EQ(ClassLabelName::MarkupClash("title", "memo", {"date"}), "");
    EXPECT_EQ(ClassLabelName::MarkupClash("memo", "", {}), "");
    for (const QString& element : ClassLabelName::PageElementNames())
        EXPECT_FALSE(ClassLabelName::MarkupClash(element, "memo", {}).isEmpty()) << element.toStdString();
}
