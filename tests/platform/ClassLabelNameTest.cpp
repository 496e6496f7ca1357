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
    const QList<ClassLabelName> stored =
        ClassLabelName::FromStore(QStringList{"Invoice", "letter", "\u00c9crit", "Memo", "memo"});
    const auto found = [&](const char* name) {
        const auto in = ClassLabelName::FromStore(QString::fromUtf8(name)).FoundIn(stored);
        return in ? in->Stored() : QString();
    };
    const auto answered = [&](const char* atom) {
        const auto in = ClassLabelName::Answered(QString::fromUtf8(atom), stored);
        return in ? in->Stored() : QString();
    };
    EXPECT_EQ(found("invoice"), "Invoice");
    EXPECT_EQ(found("letter"), "letter");
    EXPECT_EQ(found("\u00e9crit"), QString::fromUtf8("\u00c9crit"));
    // A spelling stored exactly wins over an earlier one of the same atom.
    EXPECT_EQ(found("memo"), "memo");
    EXPECT_EQ(found("MEMO"), "Memo");
    EXPECT_EQ(found("fax"), "");
    // An answer names a class by its atom exactly: a capital spelling is no atom.
    EXPECT_EQ(answered("invoice"), "Invoice");
    EXPECT_EQ(answered("\u00e9crit"), QString::fromUtf8("\u00c9crit"));
    EXPECT_EQ(answered("memo"), "memo");
    EXPECT_EQ(answered("Invoice"), "");
    EXPECT_EQ(answered("MEMO"), "");
}

TEST(ClassLabelName, StoredNamesThatClashInMarkupAreSpeltApartAndTheOthersKeepTheirSpelling)
{
    const auto name = [](const QString& text) { return ClassLabelName::FromStore(text); };
    const auto names = [](const QStringList& texts) { return ClassLabelName::FromStore(texts); };
    EXPECT_EQ(ClassLabelName::LabelElements(name("memo"), names({"title", "a_b", "date"})),
              (QStringList{"title", "a-b", "date"}));
    // The page's own elements and the class's element give way; of two alike, the first
    // keeps its spelling; a made spelling never takes another label's.
    EXPECT_EQ(ClassLabelName::LabelElements(name("memo"), names({"image", "memo", "a_b", "a-b", "a-b-2", "TAB", "tab"})),
              (QStringList{"image-2", "memo-2", "a-b", "a-b-3", "a-b-2", "TAB-2", "tab"}));
    EXPECT_EQ(ClassLabelName::LabelElements(std::nullopt, names({"memo", "a_b"})), (QStringList{"memo", "a-b"}));
    EXPECT_EQ(name("invoice").ClassElement(), "invoice");
    EXPECT_EQ(name("frame1").ClassElement(), "frame1-2");
    EXPECT_EQ(ClassLabelName::LabelElements(name("line"), names({"line", "line_2"})),
              (QStringList{"line-3", "line-2-2"}));
    EXPECT_EQ(name("title").LabelMarkupClash(name("memo"), names({"date"})), "");
    EXPECT_EQ(name("memo").ClassMarkupClash(), "");
    EXPECT_NE(name("memo").LabelMarkupClash(name("memo"), {}), "");
    EXPECT_NE(name("a_b").LabelMarkupClash(name("memo"), names({"a-b"})), "");
    EXPECT_EQ(name("a_b").LabelMarkupClash(name("memo"), names({"a_b"})), "");
    for (const QString& element : ClassLabelName::PageElementNames()) {
        EXPECT_FALSE(name(element).LabelMarkupClash(name("memo"), {}).isEmpty()) << element.toStdString();
        EXPECT_FALSE(name(element).ClassMarkupClash().isEmpty()) << element.toStdString();
    }
}
