/*
 * Tests the description-language parser and writers in the Description namespace. Parse and
 * ParseFile turn text or fixture files into a File, which sorts clauses into concepts, objects,
 * background, rules, defaults, descriptors and others. Each literal records its line, and
 * SyntaxError reports a line and a text. Other tests cover the recogniser-input format and the
 * form of Parse that hands each object to a callback instead of keeping it. Round-trips through
 * the writers must reproduce the text exactly. The last test installs a process-wide growth check
 * with SetReadGrowthCheck and clears it again, so the tests after it run without one.
 */
#include "relational/language/DescriptionLanguage.h"
#include "tests/common/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Description;

namespace {

// Only builds the path; the file need not exist, and FileErrorsNameThePath relies on that for
// missing.dat.
QString Fixture(const char* name)
{
    return TestEnvironment::TestDataDir() + QStringLiteral("/relational/") + QLatin1String(name);
}

// Linear search comparing each fact's printed form, so the text must match ToText exactly, spacing
// included; returns the first match or nullptr. The pointer points into the vector and is valid
// only while that vector lives unchanged.
const Literal* FindFact(const std::vector<Literal>& facts, const QString& text)
{
    for (const Literal& fact : facts)
        if (fact.ToText() == text) return &fact;
    return nullptr;
}

// The error a text gives; empty when it parses.
QString ErrorOf(const QString& text, int* line = nullptr)
{
    // Only SyntaxError is caught; any other exception leaves the helper and fails the test. On
    // success *line is left as the caller set it.
    try {
        Parse(text);
    } catch (const SyntaxError& e) {
        if (line) *line = e.line();
        return e.text();
    }
    return QString();
}

}  // namespace

TEST(DescriptionLanguage, ReadsAClassificationTestFile)
{
    const File file = ParseFile(Fixture("ClassifNaxoTest.dat"));
    // hasConceptList is set by a concept_list clause, apart from the size of concepts.
    ASSERT_TRUE(file.hasConceptList);
    ASSERT_EQ(file.concepts.size(), 2u);
    EXPECT_EQ(file.concepts[1].ToText(), "class(_)=.letter");
    // The "_" in a concept's argument reads as a Variable term, not an atom.
    EXPECT_EQ(file.concepts[1].arguments[0].kind, Term::Kind::Variable);
    ASSERT_EQ(file.objects.size(), 1u);
    const Object& page = file.objects[0];
    EXPECT_EQ(page.name, "Page1");
    // An object's line is the line on which its clause starts.
    EXPECT_EQ(page.line, 4);
    ASSERT_EQ(page.targets.size(), 1u);
    EXPECT_EQ(page.targets[0].ToText(), "class(1)=.null");
    EXPECT_EQ(page.facts.size(), 27u);
    const Literal* width = FindFact(page.facts, "width(3)=.120");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->value.kind, Term::Kind::Number);
    EXPECT_EQ(width->value.number, 120);
    EXPECT_EQ(width->line, 9);  // CR LF counts one line
    // A block of type 0 is described with a single blank.
    const Literal* blank = FindFact(page.facts, "type_of(4)=. ");
    ASSERT_NE(blank, nullptr);
    // The blank after "=." is kept as the value's text, not trimmed away.
    EXPECT_EQ(blank->value.text, " ");
    // Facts keep file order, so the last one read is the last in the vector.
    EXPECT_EQ(page.facts.back().ToText(), "image_width(1)=.2300");
}

TEST(DescriptionLanguage, ReadsBackgroundClausesAndQuotedNames)
{
    const File file = ParseFile(Fixture("invoiceNaxoTest.dat"));
    ASSERT_EQ(file.background.size(), 4u);
    const Clause& first = file.background[0];
    // number is the clause's first argument, bk(1,...).
    EXPECT_EQ(first.number, 1);
    ASSERT_EQ(first.head.size(), 1u);
    EXPECT_EQ(first.head[0].ToText(), "at_page(X)=.first");
    ASSERT_EQ(first.body.size(), 2u);
    EXPECT_EQ(first.body[1].ToText(), "page(Y)=.first");
    EXPECT_EQ(file.background[3].line, 7);
    ASSERT_EQ(file.objects.size(), 1u);
    // The quotes are stripped and the inner blank kept.
    EXPECT_EQ(file.objects[0].name, "Doc 2");
    EXPECT_EQ(file.objects[0].targets.size(), 5u);
    EXPECT_EQ(file.objects[0].targets[4].ToText(), "sender(3)=.false");
}

TEST(DescriptionLanguage, ReadsCorrectGlobalFilesOfBothVocabularies)
{
    const File recognition = ParseFile(Fixture("CorrectGlobalTemp.dat"));
    ASSERT_EQ(recognition.concepts.size(), 3u);
    EXPECT_EQ(recognition.concepts[0].ToText(), "group(_,_)=.true");
    ASSERT_EQ(recognition.objects.size(), 1u);
    // Region names such as s_0_0_600_100 are atoms and print back unchanged.
    EXPECT_EQ(recognition.objects[0].targets[0].ToText(), "group(s_0_0_600_100,s_0_120_600_800)=.null");
    EXPECT_NE(FindFact(recognition.objects[0].facts, "part_of(c_0_0_600_800,s_0_120_600_800)=.true"), nullptr);
    EXPECT_EQ(recognition.objects[0].facts.back().ToText(), "resolution(1)=.300");

    const File training = ParseFile(Fixture("CorrectGlobalTrain.dat"));
    EXPECT_EQ(training.descriptors.size(), 7u);
    // Descriptor clauses print back whole, including the nested real(1,875) term.
    EXPECT_EQ(training.descriptors[3].ToText(), "descriptor(height_s(block)=.height,real(1,875),0)");
    ASSERT_EQ(training.others.size(), 6u);  // best_lef, ps_lef, maxstar, consistent, max_ps, verbosity
    // Nested lists print without blanks, and the decimal 0.0 keeps its written form.
    EXPECT_EQ(training.others[0].ToText(), "best_lef([[poscov,max,0.0],[numlet,max,0.0],[cost,min,0.0]])");
    EXPECT_EQ(training.others[2].ToText(), "maxstar(15)");
    ASSERT_EQ(training.objects.size(), 2u);
    EXPECT_EQ(training.objects[0].name, "1page1");
    // Region names with negative coordinates are names, not numbers.
    EXPECT_NE(FindFact(training.objects[0].facts, "per_text_c(c_0_-8_600_800)=.75"), nullptr);
}

TEST(DescriptionLanguage, ReadsRuleFilesWithIntervalsCommentsAndDanglingCommas)
{
    const File file = ParseFile(Fixture("classifNaxo.rul"));
    EXPECT_EQ(file.concepts.size(), 2u);
    ASSERT_EQ(file.rules.size(), 2u);
    const Clause& first = file.rules[0];
    EXPECT_EQ(first.line, 4);
    EXPECT_EQ(first.head[0].ToText(), "class(X)=.invoice");
    ASSERT_EQ(first.body.size(), 3u);
    const Term& interval = first.body[2].value;
    // "[100..150]" reads as one Interval term whose args hold the two bounds as numbers.
    ASSERT_EQ(interval.kind, Term::Kind::Interval);
    EXPECT_EQ(interval.args[0].number, 100);
    EXPECT_EQ(interval.args[1].number, 150);
    EXPECT_EQ(file.rules[1].body.size(), 2u);  // "...]),]" : the comma before "]" is dropped
}

TEST(DescriptionLanguage, SmallForms)
{
    // Decimal intervals, negative numbers, '' inside a quoted name, LF and CR LF mixed.
    const File file = Parse(QStringLiteral("rule(7,[p(A,B)=.true],[q(A)=.[-1.5..2.25],r(B)=.-3]).\r\n"
                                           "object('it''s',[],\n[]).\n"));
    ASSERT_EQ(file.rules.size(), 1u);
    const Term& interval = file.rules[0].body[0].value;
    EXPECT_EQ(interval.args[0].number, -1.5);
    EXPECT_EQ(interval.args[1].number, 2.25);
    // "-3" after "=." is a negative number, not an atom.
    EXPECT_EQ(file.rules[0].body[1].value.number, -3);
    EXPECT_EQ(file.objects[0].name, "it's");
    EXPECT_EQ(file.objects[0].line, 2);
    EXPECT_TRUE(file.objects[0].facts.empty());
    // Empty text is an empty File, not an error.
    EXPECT_TRUE(Parse(QString()).objects.empty());
}

TEST(DescriptionLanguage, BrokenInputsNameTheirLine)
{
    // Each case gives the text, the line the error must name and a piece of its message.
    const struct {
        const char* text;
        int line;
        const char* contains;
    } cases[] = {
        {"object('a',[],\n[width(2)=.4\n", 3, "end of the file"},
        {"concept_list([class(_)=.a]).\nobject('open,[],[]).\n", 2, "quoted name is not closed"},
        {"object('a',[],[width(2)=4]).", 1, "\"=\" without \".\""},
        {"object('a',[],[width(2)]).", 1, "expected a fact"},
        {"object('a',[x],[]).", 1, "expected a fact"},
        {"object('a',[],[]) object('b',[],[]).", 1, "expected the \".\" that ends a clause"},
        {"\n\nrule(1,[c(X)=.a],[w(X)=.[a..3]]).", 3, "bounds of an interval"},
        {"rule(x,[c(X)=.a],[]).", 1, "whole number"},
        {"bk(99999999999,[a(X)=.b],[]).", 1, "whole number"},
        {"rule(2.5,[c(X)=.a],[]).", 1, "whole number"},
        {"rule(1,[],[w(X)=.1]).", 1, "needs a head"},
        {"bk(1,[a(X)=.b]).", 1, "needs a number, a head list and a body list"},
        {"object([],[],[]).", 1, "name of an object"},
        {"object('a',[],[X(1)=.2]).", 1, "cannot name a predicate"},
        {"object('a',[],[w(1)=.f(2)]).", 1, "value of a fact"},
        {"object('a',[],[w(1)=.2]).\n\n#", 3, "unexpected character"},
        {"object('a',[],[w(1,,2)=.2]).", 1, "expected a term"},
        {"concept_list(a).", 1, "must be a list"},
    };
    for (const auto& c : cases) {
        int line = 0;
        const QString error = ErrorOf(QString::fromUtf8(c.text), &line);
        // The streamed text shows the input and the full message when a check fails.
        EXPECT_EQ(line, c.line) << c.text << " -> " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.contains))) << c.text << " -> " << error.toStdString();
        // Parsed from text, a message starts "line N: "; parsed from a file, the path comes first
        // (see FileErrorsNameThePath).
        EXPECT_TRUE(error.startsWith(QStringLiteral("line %1: ").arg(c.line))) << error.toStdString();
    }
}

TEST(DescriptionLanguage, DeepNestingIsAnErrorNotACrash)
{
    // 100000 open brackets must be refused with a message rather than exhaust the stack.
    const QString deep = QStringLiteral("a(") + QString(100000, QLatin1Char('[')) + QStringLiteral(").");
    EXPECT_TRUE(ErrorOf(deep).contains(QStringLiteral("nested too deeply")));
}

TEST(DescriptionLanguage, FileErrorsNameThePath)
{
    // A file that cannot be opened raises FileError, a different type from SyntaxError.
    EXPECT_THROW(ParseFile(Fixture("missing.dat")), FileError);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.rul"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("rule(1,[c(X)=.a],\r\n[w(X)=.1)).\r\n");
    file.close();
    try {
        ParseFile(path);
        // Reached only if ParseFile returns instead of throwing.
        FAIL() << "no error";
    } catch (const SyntaxError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_TRUE(e.text().startsWith(path + QStringLiteral(", line 2: "))) << e.text().toStdString();
    }
}

TEST(DescriptionLanguage, RecogniserInput)
{
    // Each path is quoted and ends with "."; the second holds an undoubled quote, which is read as
    // part of the path.
    const RecogniserInput input = ParseRecogniserInput(
        QStringLiteral("'/v/Users/ann/Rules/Classif/classifNaxo.rul'.\r\n'/v/naxo/Naxo Application/it's.dat'.\r\n"));
    EXPECT_EQ(input.ruleFile, "/v/Users/ann/Rules/Classif/classifNaxo.rul");
    EXPECT_EQ(input.testFile, "/v/naxo/Naxo Application/it's.dat");
    // Written back, each path on its line as it was.
    EXPECT_EQ(RecogniserInputText(input),
              "'/v/Users/ann/Rules/Classif/classifNaxo.rul'.\n'/v/naxo/Naxo Application/it's.dat'.\n");

    // Each of these is refused: only one path, unquoted paths, a missing ".", an empty path, three
    // paths. Input must be exactly two non-empty quoted paths.
    for (const char* broken :
         {"'/a.rul'.\n", "/a.rul\n/b.dat\n", "'/a.rul'.\n'/b.dat'\n", "''.\n'/b'.\n", "'/a'.\n'/b'.\n'/c'.\n"})
        EXPECT_THROW(ParseRecogniserInput(QString::fromUtf8(broken)), SyntaxError) << broken;
}

TEST(DescriptionLanguage, ObjectsHandedOverOneByOneAreThoseTheWholeFileHolds)
{
    const QString text = QStringLiteral("concept_list([class(_)=.a]).\n"
                                        "object('p1',[class(1)=.a],[width(1)=.10,part_of(2,1)=.true]).\n"
                                        "bk(1,[wide(X)=.true],[width(X)=.W]).\n"
                                        "object(p2,[class(1)=.b],[]).\n");
    const Description::File whole = Description::Parse(text);
    std::vector<Description::Object> handed;
    // With a callback, each object is moved into it as soon as it is read and is left out of the
    // returned File; concepts and background are still collected.
    const Description::File rest =
        Description::Parse(text, [&](Description::Object&& object) { handed.push_back(std::move(object)); });
    EXPECT_TRUE(rest.objects.empty());
    EXPECT_EQ(rest.background.size(), 1u);
    EXPECT_TRUE(rest.hasConceptList);
    ASSERT_EQ(handed.size(), 2u);
    ASSERT_EQ(whole.objects.size(), 2u);
    // Objects handed over one by one must match the whole-file parse in name, line and every fact,
    // in order.
    for (size_t i = 0; i < handed.size(); ++i) {
        EXPECT_EQ(handed[i].name, whole.objects[i].name);
        EXPECT_EQ(handed[i].line, whole.objects[i].line);
        ASSERT_EQ(handed[i].facts.size(), whole.objects[i].facts.size());
        for (size_t f = 0; f < handed[i].facts.size(); ++f)
            EXPECT_EQ(handed[i].facts[f].ToText(), whole.objects[i].facts[f].ToText());
    }
    EXPECT_EQ(handed[0].facts[1].ToText(), "part_of(2,1)=.true");
}

TEST(DescriptionLanguage, FactsBuiltForTheWritersReadBackAsBuilt)
{
    using namespace Description;
    // A variable term built by hand, as the concepts read it ("_").
    Term variable;
    variable.kind = Term::Kind::Variable;
    variable.text = QStringLiteral("_");
    const struct {
        Literal fact;
        const char* text;
    } cases[] = {
        {Fact("width", NumberTerm(7), NumberTerm(320)), "width(7)=.320"},
        {Fact("x_pos_centre", NumberTerm(2), NumberTerm(-4)), "x_pos_centre(2)=.-4"},
        {Fact("type_of", NumberTerm(5), AtomTerm(" ")), "type_of(5)=. "},
        {Fact("on_top", NumberTerm(2), NumberTerm(3), AtomTerm("true")), "on_top(2,3)=.true"},
        {Fact("part_of", AtomTerm("c_0_0_600_800"), AtomTerm("s_0_0_600_100"), AtomTerm("true")),
         "part_of(c_0_0_600_800,s_0_0_600_100)=.true"},
        {Fact("class", variable, AtomTerm("invoice")), "class(_)=.invoice"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.fact.ToText(), QLatin1String(c.text));
        // Read back as the description of an object, the fact is the one built.
        const File file = Parse(QStringLiteral("object('p',[],\n[%1]).\n").arg(c.fact.ToText()));
        ASSERT_EQ(file.objects.size(), 1u) << c.text;
        ASSERT_EQ(file.objects[0].facts.size(), 1u) << c.text;
        const Literal& read = file.objects[0].facts[0];
        EXPECT_EQ(read.predicate, c.fact.predicate) << c.text;
        ASSERT_EQ(read.arguments.size(), c.fact.arguments.size()) << c.text;
        // Arguments are compared by kind and text; the value is also compared by number.
        for (size_t i = 0; i < read.arguments.size(); ++i) {
            EXPECT_EQ(read.arguments[i].kind, c.fact.arguments[i].kind) << c.text;
            EXPECT_EQ(read.arguments[i].text, c.fact.arguments[i].text) << c.text;
        }
        EXPECT_EQ(read.value.kind, c.fact.value.kind) << c.text;
        EXPECT_EQ(read.value.text, c.fact.value.text) << c.text;
        EXPECT_EQ(read.value.number, c.fact.value.number) << c.text;
    }
}

TEST(DescriptionWriters, ClausesReadAndWrittenBackKeepTheirText)
{
    // Covers a decimal bound in an interval and a quoted value with a blank.
    const char* const rules[] = {
        "rule(1,[class(X)=.invoice],[part_of(X,Y)=.true,width(Y)=.[40..60]]).",
        "rule(12,[group(X,Y)=.true],[s_on_top_s(X,Y)=.true,per_text_s(Y)=.[0..33.5]]).",
        "rule(2,[title(X)=.true],[name(X)=.'Doc 7',alignment(X,Y)=.only_left_col]).",
    };
    for (const char* text : rules) {
        const File file = Parse(QString::fromUtf8(text));
        ASSERT_EQ(file.rules.size(), 1u) << text;
        // Rewritten with no blanks, each rule matches its input character for character.
        EXPECT_EQ(RuleClauseText(file.rules[0]), QString::fromUtf8(text));
    }
    const File withDefault = Parse(QStringLiteral("default(4,[caption(X)=.true])."));
    ASSERT_EQ(withDefault.defaults.size(), 1u);
    EXPECT_EQ(DefaultClauseText(withDefault.defaults[0]), "default(4,[caption(X)=.true]).");

    const QString spaced = QStringLiteral("bk(1, [at_page(X)=.first], [part_of(Y,X)=.true, page(Y)=.first]).");
    const QString halfSpaced = QStringLiteral("bk(2, [at_page(X)=.last], [part_of(Y,X)=.true,page(Y)=.last]).");
    // The first flag puts a blank after the clause's own commas, the second after the commas
    // between body literals; {true,false} puts blanks only after the clause's own commas.
    EXPECT_EQ(BackgroundClauseText(Parse(spaced).background.at(0), {true, true}), spaced);
    EXPECT_EQ(BackgroundClauseText(Parse(halfSpaced).background.at(0), {true, false}), halfSpaced);
    // With no flags given, no blanks are written.
    EXPECT_EQ(BackgroundClauseText(Parse(spaced).background.at(0)),
              "bk(1,[at_page(X)=.first],[part_of(Y,X)=.true,page(Y)=.first]).");

    const File concepts = Parse(QStringLiteral("concept_list([group(_,_)=.true,split(_)=.vertical])."));
    EXPECT_EQ(ConceptListText(concepts.concepts), "concept_list([group(_,_)=.true,split(_)=.vertical]).");
}

TEST(DescriptionWriters, NamesAreQuotedOnlyWhereABareAtomWouldReadOtherwise)
{
    const struct {
        const char* name;
        const char* written;
    } cases[] = {
        {"invoice", "invoice"},       {"only_left_col", "only_left_col"}, {"\u00e9crit", "\u00e9crit"},
        {"s_0_-8_600_800", "s_0_-8_600_800"}, {"Invoice", "'Invoice'"}, {"_x", "'_x'"},
        {"Doc 7", "'Doc 7'"},         {"it's", "'it''s'"},               {"42", "'42'"},
        {"-3", "'-3'"},               {"a.b", "'a.b'"},                   {"", "''"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // NameTerm writes a bare atom for names that start with a lower-case letter and go on with
        // letters, digits, "_" or "-". Anything else is quoted with its quotes doubled: a capital
        // or "_" first, a blank, a quote, digits alone, a leading minus, a dot, an empty name.
        const Literal fact = Fact(QStringLiteral("name"), NumberTerm(1), NameTerm(name));
        EXPECT_EQ(fact.value.ToText(), QString::fromUtf8(c.written)) << c.name;
        // Read back, the value names the same constant.
        const std::optional<Literal> read = LiteralOf(fact.ToText());
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->value.text, name) << c.name;
        EXPECT_TRUE(read->value.kind == Term::Kind::Atom || read->value.kind == Term::Kind::Quoted) << c.name;
    }
}

TEST(DescriptionWriters, DecimalsAsTheRulesWriteThem)
{
    // With 6 decimals, whole values print with no point, and others drop trailing zeros. 2.0000001
    // rounds to 2.000000 and prints "2"; 1/3 prints "0.333333".
    EXPECT_EQ(DecimalTerm(3, 6).ToText(), "3");
    EXPECT_EQ(DecimalTerm(-2, 6).ToText(), "-2");
    EXPECT_EQ(DecimalTerm(0.5, 6).ToText(), "0.5");
    EXPECT_EQ(DecimalTerm(-2.25, 6).ToText(), "-2.25");
    EXPECT_EQ(DecimalTerm(1.0 / 3, 6).ToText(), "0.333333");
    EXPECT_EQ(DecimalTerm(2.0000001, 6).ToText(), "2");
    // FixedTerm keeps the number of decimals given, so 0 with 1 decimal is "0.0".
    EXPECT_EQ(FixedTerm(0, 1).ToText(), "0.0");
    // An interval prints as "[low..high]", each bound in its own term's form.
    EXPECT_EQ(IntervalTerm(DecimalTerm(40, 6), DecimalTerm(60.5, 6)).ToText(), "[40..60.5]");
}

TEST(DescriptionLanguage, AReadLooksAtItsGrowthAsItGoesAndStopsWhereTheCheckStopsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.dat");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Nearly 4 MB: 20,000 objects of some 200 bytes each.
        for (int i = 0; i < 20000; ++i)
            file.write("object('o" + QByteArray::number(i) + "',[class(1)=.letter],[width(2)=.500,height(2)=.40," +
                       QByteArray(120, ' ') + "part_of(1,2)=.true]).\r\n");
    }
    // A type of its own, so the EXPECT_THROW below can only be met by the check's throw.
    struct Stopped {};
    int checks = 0;
    int objects = 0;
    const auto sink = [&](Description::Object&&) { ++objects; };

    // Each megabyte read is looked at, then every 64 objects parsed.
    Description::SetReadGrowthCheck([&] { ++checks; });
    Description::ParseFile(path, sink);
    EXPECT_EQ(objects, 20000);
    // Rounds up to whole megabytes: the file is just under 4 MiB, so (size + 1048575) >> 20 gives
    // 4.
    const int megabytes = int((QFileInfo(path).size() + (1 << 20) - 1) >> 20);
    EXPECT_EQ(megabytes, 4);
    // 4 megabyte checks plus one every 64 objects: 20000 / 64 = 312, so 316 calls.
    EXPECT_EQ(checks, megabytes + 20000 / 64);

    // A check that ends the read ends it there: no text is read past the second megabyte.
    checks = 0;
    objects = 0;
    Description::SetReadGrowthCheck([&] {
        // The second call throws; the exception must leave ParseFile unchanged.
        if (++checks == 2) throw Stopped{};
    });
    EXPECT_THROW(Description::ParseFile(path, sink), Stopped);
    // No object reached the sink, so both checks here happened while reading, before any object
    // was handed over.
    EXPECT_EQ(objects, 0);
    // Clears the global check so later tests parse without one.
    Description::SetReadGrowthCheck({});
}
