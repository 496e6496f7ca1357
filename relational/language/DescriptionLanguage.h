// Reader of the learner's description language: the files the workbench writes for the
// learner and the recogniser (concept list, descriptors, parameters, background clauses,
// object terms) and the rule files the learner writes back (rule clauses). A file is a
// sequence of clauses, each a term ended by "." and white space:
//
//   concept_list([class(_)=.invoice,class(_)=.letter]).
//   bk(1, [at_page(X)=.first], [part_of(Y,X)=.true, page(Y)=.first]).
//   object('doc7',[class(1)=.null],
//   [part_of(1,2)=.true,
//   width(2)=.42]).
//   rule(1,[class(X)=.invoice],[part_of(X,Y)=.true,width(Y)=.[40..60]]).
//
// The reader accepts LF and CR LF, quoted names ('name', with '' for a quote inside), a
// comma before a closing bracket, "%" comments, and a value left blank after "=." (the
// description of a block of type 0 writes a single blank). Errors carry the line number.
#pragma once

#include "platform/Errors.h"
#include "platform/Problem.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace Description {

struct Term {
    enum class Kind {
        Atom,      // invoice, only_left_col, s_0_0_600_100; a blank value is the atom " "
        Quoted,    // 'doc7' (text without the quotes)
        Number,    // 42, -3, 0.5 (text as written, number parsed in the C locale)
        Variable,  // X, Block, _ (a name that begins with a capital or "_")
        Compound,  // name(arguments)
        List,      // [items]
        Interval,  // [low..high]: arguments are the two bounds
        Fact       // left=.value: arguments are the left side and the value
    };
    Kind kind = Kind::Atom;
    QString text;  // the atom, name, variable, number as written, or a compound's functor
    double number = 0;
    std::vector<Term> args;
    int line = 0;  // where the term begins

    bool IsConstant() const { return kind == Kind::Atom || kind == Kind::Quoted || kind == Kind::Number; }
    // The term written back in the language (quoted names quoted again).
    QString ToText() const;
};

// predicate(arguments)=.value
struct Literal {
    QString predicate;
    std::vector<Term> arguments;
    Term value;
    int line = 0;

    QString ToText() const;
};

// Constants and facts for the writers, so no fact text is put together by hand. An atom's
// text is written as it is: the writers check names (Paths::IsValidAtomName) before.
Term AtomTerm(const QString& name);
Term NumberTerm(qint64 value);
Literal Fact(const QString& predicate, std::vector<Term> arguments, Term value);
// The common facts of the writers: predicate(a)=.value and predicate(a,b)=.value.
Literal Fact(const QString& predicate, const Term& argument, const Term& value);
Literal Fact(const QString& predicate, const Term& first, const Term& second, const Term& value);
Term VariableTerm(const QString& name);
Term IntervalTerm(Term low, Term high);
Term CompoundTerm(const QString& functor, std::vector<Term> args);
Term ListTerm(std::vector<Term> items);
// The fact predicate(arguments)=.value as a term, to stand inside another (a descriptor).
Term FactTerm(const Literal& literal);
// A number with exactly `decimals` digits after the point ("0.0" for 0 and 1).
Term FixedTerm(double value, int decimals);
// A number with at most `decimals` digits after the point and no trailing zeros; a whole
// number (below 10^15) without a point.
Term DecimalTerm(double value, int decimals);
// A constant named by any text: a bare atom when the reader reads the text back as that atom
// (or the one-blank value), else quoted.
Term NameTerm(const QString& name);
bool ReadsAsAtom(const QString& name);

// bk(N, [head], [body]). and rule(N, [head], [body]).
struct Clause {
    int number = 0;
    std::vector<Literal> head;
    std::vector<Literal> body;
    int line = 0;
};

// The clause texts the learner writes, on one line without blanks:
//   [l1,l2]                     ListText
//   rule(N,[head],[body]).      RuleClauseText
//   bk(N,[head],[body]).        BackgroundClauseText
//   default(N,[head]).          DefaultClauseText (the body is not written)
//   concept_list([c1,c2]).      ConceptListText
//   exclusive([c1,c2]).         ExclusiveClauseText
QString ListText(const std::vector<Literal>& literals);
QString RuleClauseText(const Clause& clause);
QString BackgroundClauseText(const Clause& clause);
QString DefaultClauseText(const Clause& clause);
QString ConceptListText(const std::vector<Literal>& concepts);
QString ExclusiveClauseText(const std::vector<Literal>& items);
// object('name',[targets],\n[description]). with the two lists given as written: their
// literals (ToText) joined by "," and the line breaks the writer puts between them.
QString ObjectClauseText(const QString& name, const QString& targets, const QString& description);
// Any clause given as its term, ended by "." (descriptor(...)., maxstar(15).).
QString ClauseTermText(const Term& clause);
// A bk clause with the blanks a hand-written file may have: after the commas between the
// number and the lists ("bk(1, [head], [body]).") and between the body's literals.
struct ClauseSpacing {
    bool afterListCommas = false;
    bool betweenBodyLiterals = false;
};
QString BackgroundClauseText(const Clause& clause, const ClauseSpacing& spacing);

// object('name',[targets],[description]).
struct Object {
    QString name;
    std::vector<Literal> targets;
    std::vector<Literal> facts;
    int line = 0;
};

struct File {
    bool hasConceptList = false;
    std::vector<Literal> concepts;
    std::vector<Term> descriptors;  // the whole descriptor(...) terms
    std::vector<Clause> background;
    std::vector<Clause> rules;
    // default(N, [head]).: the head for the candidates no rule answers (body always empty).
    std::vector<Clause> defaults;
    // exclusive([items]).: of the items (label(_)=.true, ...) one at most holds for the same
    // arguments; where rules of several answer, the answer of the rule written first stands.
    std::vector<std::vector<Literal>> exclusive;
    std::vector<Object> objects;
    std::vector<Term> others;  // parameters (maxstar(15), verbosity(...)) and anything else
};

// A file does not follow the language. text() reads "line N: what is wrong" (with the
// file's path in front when the file was named).
class SyntaxError : public VeltraError {
public:
    SyntaxError(const QString& text, int line) : VeltraError(text), m_line(line) {}
    int line() const { return m_line; }

private:
    int m_line;
};

// The clauses of a text as terms. Throws SyntaxError.
std::vector<Term> ParseClauses(QStringView text);
// A whole description or rule file. Throws SyntaxError.
File Parse(QStringView text);
// The same with each object handed to onObject as soon as it is read instead of kept in the
// file, so a large description need not be held whole.
using ObjectSink = std::function<void(Object&&)>;
File Parse(QStringView text, const ObjectSink& onObject);

// One clause as the text writes it: from its first character to the "." that ends it, with
// the line breaks and spacing inside, and the name it opens with ("bk", "descriptor",
// "object"...; "" when it opens otherwise).
struct ClauseText {
    QString name;
    QString text;
    int line = 0;         // where it starts
    qsizetype start = 0;  // where it starts in the text
};
// The clauses of a text, in order, up to the first one named `stopBefore` ("" for none):
// its position in the text goes to `stoppedAt` (the text's length when there is none).
// Only the tokens are checked, not the terms. Throws SyntaxError, also when the last clause
// has no ending ".".
std::vector<ClauseText> SplitClauses(QStringView text, const QString& stopBefore = {}, qsizetype* stoppedAt = nullptr);
// The same from a file on disk (UTF-8). Throws FileError when it cannot be read and
// SyntaxError, naming the path, when it does not parse.
File ParseFile(const QString& path);
File ParseFile(const QString& path, const ObjectSink& onObject);

// A file's whole text (UTF-8). Throws FileError when it cannot be read.
QString ReadTextFile(const QString& path);
// Called as the reading of a file grows, after each megabyte read and every 64 objects
// parsed, so that a program held to a memory bound (the learner, the recogniser) stops a
// read at its bound rather than after it; the check ends the run or throws. Empty (the
// default): nothing is checked.
void SetReadGrowthCheck(std::function<void()> check);
// Writes `text` with CR LF line ends (UTF-8), whole or not at all. Throws FileError.
void WriteTextFile(const QString& path, QString text);

// A fact term as a literal. Throws SyntaxError when the term is no predicate(arguments)=.value.
Literal ToLiteral(const Term& term);
// A text that is one literal and nothing else (blanks around it allowed, no ending "."), as
// an answer line of the recogniser; nothing when it is not.
std::optional<Literal> LiteralOf(QStringView text);

// "RecogInput.dat": two lines, each "'" + path + "'.", the rule file first, then the test file.
struct RecogniserInput {
    QString ruleFile;
    QString testFile;
};
// Throws SyntaxError.
RecogniserInput ParseRecogniserInput(QStringView text);
// Its two lines as written, each "'" + path + "'.\n".
QString RecogniserInputText(const RecogniserInput& input);

// The same at the edge of the programs built on the language: what the functions above throw
// comes back as the failed Status with its text ("path, line N: what is wrong", "cannot open
// path"), and nothing is thrown.
Status ReadFile(const QString& path, File& file, const ObjectSink& onObject = {});
Status ReadText(const QString& path, QString& text);
Status SaveText(const QString& path, const QString& text);
Status ReadRecogniserInput(const QString& path, RecogniserInput& input);
// The clauses of a file as terms; a syntax error names the path as ReadFile's do.
Status ReadClauses(const QString& path, std::vector<Term>& clauses);

}  // namespace Description
