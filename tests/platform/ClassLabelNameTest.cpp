/*
 * Checks the rules for class and label names: which texts are valid, and why the others are
 * refused, with the exact words of each refusal. A name that differs from a stored one only by
 * capitals or accents is a twin and is refused by its own message. Each name has three spellings:
 * the stored one, a lower-case atom for the learner and a hyphenated markup element. The tests
 * also cover finding a stored name from user text or from an answered atom, and giving markup
 * elements new spellings when they clash with the page's elements, the class's element or each
 * other.
 */
#include "platform/ClassLabelName.h"

#include <gtest/gtest.h>

TEST(ClassLabelName, OnlyNamesThatAreAlsoAtomsFoldersAndElementsAreValid)
{
    // Spaces, punctuation, a leading digit, underscore or hyphen, upper-case reserved words and
    // any letter outside the Latin set are all invalid. Both IsValid and From must agree, with
    // From giving an empty optional.
    for (const char* bad :
         {"",     "my class", "tab\there", "a,b", "f(x)", "x)",  "[a]", "a=b", "a.b",    ".",       "ROOT",      "NULL",
          "it's", "a/b",      "1st",       "_x",  "-x",   "a&b", "a<b", "a:b", "\u00aa", "x\u00b2", "\u03b1lpha"}) {
        EXPECT_FALSE(ClassLabelName::IsValid(QString::fromUtf8(bad))) << bad;
        EXPECT_FALSE(ClassLabelName::From(QString::fromUtf8(bad))) << bad;
    }
    // Accented Latin letters as in città pass, while a Greek first letter above does not.
    for (const char* good : {"letter", "Fattura", "due_date", "fattura-2024", "città"})
        EXPECT_TRUE(ClassLabelName::IsValid(QString::fromUtf8(good))) << good;
}

TEST(ClassLabelName, TwinsReservedWordsAndOverlongNamesAreRefusedAndOthersAccepted)
{
    enum Outcome { Accepted, Twin, Reserved, TooLong };
    // The stored list holds one name exactly kMaxLength characters long. The upper-case case of
    // that length below is then a twin rather than too long.
    const QList<ClassLabelName> stored = ClassLabelName::FromStore(
        QStringList{"Title", QString::fromUtf8("\u00c9crit"), "memo", QString(ClassLabelName::kMaxLength, u'x')});
    // twinOf is given only where the twin's stored spelling is checked. Twins pass Refusal,
    // because twinhood is found separately by TwinIn against the stored list.
    const struct {
        QString text;
        Outcome outcome;
        const char* twinOf;
    } cases[] = {
        {"title", Twin, "Title"},
        {"TITLE", Twin, "Title"},
        {QString::fromUtf8("\u00e9crit"), Twin, "\u00c9crit"},
        {"ecrit", Twin, "\u00c9crit"},
        {"Memo", Twin, "memo"},
        {QString(ClassLabelName::kMaxLength, u'X'), Twin, nullptr},
        {"null", Reserved, nullptr},
        {"Null", Reserved, nullptr},
        {"reject", Reserved, nullptr},
        {"undefined", Reserved, nullptr},
        {"Undefined", Reserved, nullptr},
        {"Root", Reserved, nullptr},
        {"root", Reserved, nullptr},
        {"width", Reserved, nullptr},
        {"Height", Reserved, nullptr},
        {"class", Reserved, nullptr},
        {"part_of", Reserved, nullptr},
        {"type_of", Reserved, nullptr},
        {"true", Reserved, nullptr},
        {"FALSE", Reserved, nullptr},
        {QString::fromUtf8("w\u00eddth"), Reserved, nullptr},
        {"concept_list", Reserved, nullptr},
        {"x_rel_centre", Reserved, nullptr},
        {QString(ClassLabelName::kMaxLength + 1, u'a'), TooLong, nullptr},
        {QString(300, u'a'), TooLong, nullptr},
        {QString(5000, u'a'), TooLong, nullptr},
        {"Title", Accepted, nullptr},  // the stored name itself is no twin of itself
        {"Titles", Accepted, nullptr},
        {"widths", Accepted, nullptr},
        {"nullable", Accepted, nullptr},
        {"undefined_x", Accepted, nullptr},
        {QString::fromUtf8("citt\u00e0"), Accepted, nullptr},
        {QString(ClassLabelName::kMaxLength, u'a'), Accepted, nullptr},
    };
    for (const auto& c : cases) {
        // Some cases run to 5000 characters, so failure messages show only the first 40.
        const std::string text = c.text.left(40).toStdString();
        const QString refusal = ClassLabelName::Refusal(c.text, ClassLabelName::Kind::Label);
        // FromStore builds a name even from reserved or overlong text, unlike From, so TwinIn can
        // be asked about every case.
        const std::optional<ClassLabelName> twin = ClassLabelName::FromStore(c.text).TwinIn(stored);
        // Refusal is empty exactly for accepted names and twins, and IsValid must match it case by
        // case.
        EXPECT_EQ(refusal.isEmpty(), c.outcome == Accepted || c.outcome == Twin) << text;
        EXPECT_EQ(ClassLabelName::IsValid(c.text), refusal.isEmpty()) << text;
        EXPECT_EQ(twin.has_value(), c.outcome == Twin) << text;
        if (c.outcome == Reserved) {
            // Reserved words are caught in any case and through accents (wídth matches width). The
            // refusal quotes the text as typed, not a folded form.
            EXPECT_TRUE(refusal.startsWith("A label name can't be \"" + c.text + "\"")) << text;
        }
        if (c.outcome == TooLong) {
            // The limit in the message is 100 while kMaxLength characters pass and one more fails,
            // so the two must agree. For the 5000-character case the message ends "this one has
            // 5000."
            EXPECT_EQ(refusal, QString("A label name can't be longer than 100 characters; this one has %1.")
                                   .arg(c.text.size()));
        }
        if (c.twinOf) {
            ASSERT_TRUE(twin) << text;
            EXPECT_EQ(twin->Stored(), QString::fromUtf8(c.twinOf));
            // With Kind::Class the message says "class". It quotes the new text first and the
            // stored twin second.
            EXPECT_EQ(ClassLabelName::FromStore(c.text).TwinRefusal(*twin, ClassLabelName::Kind::Class),
                      "The class \"" + c.text + "\" is the class \"" + QString::fromUtf8(c.twinOf) +
                          "\" to the learner, which tells no capitals or accents apart. Choose another name.");
        }
    }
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
    // Stored keeps the text as written. Atom lower-cases letters, including accented ones, and
    // keeps underscores. Markup keeps case and turns each underscore into a hyphen.
    for (const auto& c : cases) {
        const auto name = ClassLabelName::From(QString::fromUtf8(c.stored));
        ASSERT_TRUE(name) << c.stored;
        EXPECT_EQ(name->Stored(), QString::fromUtf8(c.stored));
        EXPECT_EQ(name->Atom(), QString::fromUtf8(c.atom));
        EXPECT_EQ(name->Markup(), QString::fromUtf8(c.markup));
    }
    // SameAs ignores case only; a longer name such as a plural is a different name.
    EXPECT_TRUE(ClassLabelName::From("Invoice")->SameAs(*ClassLabelName::From("INVOICE")));
    EXPECT_FALSE(ClassLabelName::From("Invoice")->SameAs(*ClassLabelName::From("Invoices")));
}

TEST(ClassLabelName, RejectAndUndefinedNeverHaveExamplesInAnyCase)
{
    // These are reserved words and fail From, so FromStore is needed to build them. Longer names
    // that merely contain them can still have examples.
    for (const char* never : {"reject", "Reject", "UNDEFINED", "undefined"})
        EXPECT_FALSE(ClassLabelName::FromStore(never).CanHaveExamples()) << never;
    for (const char* usual : {"rejected", "undefined_x", "title"})
        EXPECT_TRUE(ClassLabelName::From(usual)->CanHaveExamples()) << usual;
}

TEST(ClassLabelName, AnAnsweredAtomFindsItsStoredName)
{
    // Memo and memo are both stored, so the lookups below must choose between two names of the
    // same atom.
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
    // FoundIn ignores case and accents. An exact stored spelling is preferred, and otherwise the
    // first match in list order wins, so MEMO finds Memo.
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
    // With no class, only the page's elements and the other labels can clash.
    EXPECT_EQ(ClassLabelName::LabelElements(std::nullopt, names({"memo", "a_b"})), (QStringList{"memo", "a-b"}));
    EXPECT_EQ(name("invoice").ClassElement(), "invoice");
    // A class element that clashes takes the first free suffix, -2.
    EXPECT_EQ(name("frame1").ClassElement(), "frame1-2");
    // The label line gives way to the class line and cannot take line-2, which is line_2's markup,
    // so it becomes line-3. line_2 is spelt apart as well.
    EXPECT_EQ(ClassLabelName::LabelElements(name("line"), names({"line", "line_2"})),
              (QStringList{"line-3", "line-2-2"}));
    // An empty result means no clash. The other results name a clash with the class's element or
    // with another label's markup. A label listed under its own stored spelling does not clash
    // with itself.
    EXPECT_EQ(name("title").LabelMarkupClash(name("memo"), names({"date"})), "");
    EXPECT_EQ(name("memo").ClassMarkupClash(), "");
    EXPECT_NE(name("memo").LabelMarkupClash(name("memo"), {}), "");
    EXPECT_NE(name("a_b").LabelMarkupClash(name("memo"), names({"a-b"})), "");
    EXPECT_EQ(name("a_b").LabelMarkupClash(name("memo"), names({"a_b"})), "");
    // Every name the page uses for its own elements must be refused both as a label and as a
    // class.
    for (const QString& element : ClassLabelName::PageElementNames()) {
        EXPECT_FALSE(name(element).LabelMarkupClash(name("memo"), {}).isEmpty()) << element.toStdString();
        EXPECT_FALSE(name(element).ClassMarkupClash().isEmpty()) << element.toStdString();
    }
}
