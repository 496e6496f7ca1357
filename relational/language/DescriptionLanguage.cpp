/*
 * Reads and writes the Prolog-like description language of the learner's files. A Lexer turns text
 * into tokens with their lines, and a recursive-descent Parser builds Term trees clause by clause.
 * Parse sorts each top-level compound by its functor into a File: concept lists, objects handed to
 * a sink as they come, background, rule and default clauses, exclusive lists, descriptors and the
 * rest. The term builders and the *Text functions write terms and clauses back as text. File
 * helpers read UTF-8 in chunks under an optional growth check, write CRLF text through QSaveFile,
 * and turn the throwing calls into a Status.
 */
#include "relational/language/DescriptionLanguage.h"

#include <QFile>
#include <QStringDecoder>
#include <QLocale>
#include <QSaveFile>
#include <climits>
#include <cmath>

namespace Description {

namespace {

// Deeper nesting than this is no description the workbench or the learner writes; refusing
// it keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 100;

// Name takes every run of word characters, plus the point inside a number; the parser then decides
// whether it is an atom, a variable or a number.
enum class Token {
    Name,       // atom, variable or number: classified by the parser
    Quoted,     // 'text'
    Open,       // (
    Close,      // )
    OpenList,   // [
    CloseList,  // ]
    Comma,
    FactOp,  // =.
    Range,   // ..
    End,     // . ending a clause
    Eof
};

// Phrases for syntax error messages, such as "expected the "." that ends a clause, found a name".
QString TokenName(Token token)
{
    switch (token) {
    case Token::Name: return QStringLiteral("a name");
    case Token::Quoted: return QStringLiteral("a quoted name");
    case Token::Open: return QStringLiteral("\"(\"");
    case Token::Close: return QStringLiteral("\")\"");
    case Token::OpenList: return QStringLiteral("\"[\"");
    case Token::CloseList: return QStringLiteral("\"]\"");
    case Token::Comma: return QStringLiteral("\",\"");
    case Token::FactOp: return QStringLiteral("\"=.\"");
    case Token::Range: return QStringLiteral("\"..\"");
    case Token::End: return QStringLiteral("the \".\" that ends a clause");
    case Token::Eof: return QStringLiteral("the end of the file");
    }
    return QString();
}

[[noreturn]] void Fail(int line, const QString& what)
{
    throw SyntaxError(QStringLiteral("line %1: %2").arg(line).arg(what), line);
}

// Because - and + are word characters, a-b and -3 each lex as one name; only ParseNumber tells a
// signed number from an atom.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('+');
}

class Lexer {
public:
    // Reads the first token at once, so token() is valid straight after construction; each Advance
    // replaces it.
    explicit Lexer(QStringView text) : m_text(text) { Advance(); }

    Token token() const { return m_token; }
    const QString& text() const { return m_value; }
    int line() const { return m_tokenLine; }
    // Where the token begins in the text, and where it ends.
    qsizetype start() const { return m_tokenStart; }
    qsizetype end() const { return m_pos; }

    void Advance()
    {
        // Blanks and comments go first, so the token's line and start point at the token itself.
        SkipBlanks();
        m_tokenLine = m_line;
        m_tokenStart = m_pos;
        m_value.clear();
        if (m_pos >= m_text.size()) {
            m_token = Token::Eof;
            return;
        }
        const QChar c = m_text[m_pos];
        auto next = [this](qsizetype at) { return at < m_text.size() ? m_text[at] : QChar(); };
        switch (c.unicode()) {
        case '(': Single(Token::Open); return;
        case ')': Single(Token::Close); return;
        case '[': Single(Token::OpenList); return;
        case ']': Single(Token::CloseList); return;
        case ',': Single(Token::Comma); return;
        case '=':
            // A lone = is no token of the language; only =. is.
            if (next(m_pos + 1) != QLatin1Char('.')) Fail(m_line, QStringLiteral("\"=\" without \".\""));
            m_pos += 2;
            m_token = Token::FactOp;
            return;
        // Two dots make an interval range and one ends a clause. A number's decimal point never
        // gets here, because the name loop takes it.
        case '.':
            if (next(m_pos + 1) == QLatin1Char('.')) {
                m_pos += 2;
                m_token = Token::Range;
            } else {
                Single(Token::End);
            }
            return;
        case '\'': Quoted(); return;
        default: break;
        }
        if (!IsWordChar(c)) Fail(m_line, QStringLiteral("unexpected character \"%1\"").arg(c));
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()) {
            const QChar w = m_text[m_pos];
            if (IsWordChar(w)) {
                ++m_pos;
            } else if (w == QLatin1Char('.') && next(m_pos + 1).isDigit() && IsNumberSoFar(start)) {
                ++m_pos;  // the decimal point of a number such as 0.5
            } else {
                break;
            }
        }
        m_value = m_text.mid(start, m_pos - start).toString();
        m_token = Token::Name;
    }

private:
    void Single(Token token)
    {
        ++m_pos;
        m_token = token;
    }

    // True when the text from start so far is an optional sign and at least one digit; a bare sign
    // is not a number.
    bool IsNumberSoFar(qsizetype start) const
    {
        qsizetype i = start;
        if (i < m_pos && (m_text[i] == QLatin1Char('-') || m_text[i] == QLatin1Char('+'))) ++i;
        if (i >= m_pos) return false;
        for (; i < m_pos; ++i)
            if (!m_text[i].isDigit()) return false;
        return true;
    }

    // % starts a comment up to the line end. The newline itself is left for the next pass, so the
    // line count still advances.
    void SkipBlanks()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == QLatin1Char('\n')) {
                ++m_line;
                ++m_pos;
            } else if (c.isSpace()) {
                ++m_pos;
            } else if (c == QLatin1Char('%')) {
                while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\n')) ++m_pos;
            } else {
                break;
            }
        }
    }

    // Skips the opening quote. A doubled quote stands for one quote, so 'it''s' gives it's, and
    // the name must close on the line where it opens.
    void Quoted()
    {
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size() || m_text[m_pos] == QLatin1Char('\n') || m_text[m_pos] == QLatin1Char('\r'))
                Fail(m_tokenLine, QStringLiteral("a quoted name is not closed on its line"));
            const QChar c = m_text[m_pos++];
            if (c == QLatin1Char('\'')) {
                if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('\'')) {
                    m_value += c;
                    ++m_pos;
                    continue;
                }
                break;
            }
            m_value += c;
        }
        m_token = Token::Quoted;
    }

    // A view only: the text given to the constructor must outlive the lexer.
    QStringView m_text;
    qsizetype m_pos = 0;
    // Counts newlines passed so far, starting from 1.
    int m_line = 1;
    int m_tokenLine = 1;
    qsizetype m_tokenStart = 0;
    Token m_token = Token::Eof;
    QString m_value;
};

// The caller passes a non-empty text, as the lexer's names always are. Only texts beginning with a
// digit or a sign are tried, so inf and nan stay atoms. The C locale fixes the decimal point
// whatever the user's locale, and non-finite results are refused. A lone - fails and becomes an
// atom.
bool ParseNumber(const QString& text, double& number)
{
    const QChar first = text[0];
    if (!first.isDigit() && first != QLatin1Char('-') && first != QLatin1Char('+')) return false;
    bool ok = false;
    number = QLocale::c().toDouble(text, &ok);
    return ok && qIsFinite(number);
}

// Recursive descent: each parse step starts on the current token and leaves the lexer on the first
// token it did not consume.
class Parser {
public:
    explicit Parser(QStringView text) : m_lexer(text) {}

    std::vector<Term> Clauses()
    {
        std::vector<Term> clauses;
        ForEachClause([&](Term&& clause) { clauses.push_back(std::move(clause)); });
        return clauses;
    }

    // A text that holds one term and nothing after it.
    Term WholeTerm()
    {
        Term term = ParseTerm(0);
        if (m_lexer.token() != Token::Eof)
            Fail(m_lexer.line(), QStringLiteral("expected the end, found %1").arg(Found()));
        return term;
    }

    // Each clause is a term and its dot, handed on before the next is parsed, so a sink can deal
    // with objects without keeping every term.
    template <typename Visit> void ForEachClause(Visit visit)
    {
        while (m_lexer.token() != Token::Eof) {
            Term clause = ParseTerm(0);
            Expect(Token::End);
            visit(std::move(clause));
        }
    }

private:
    void Expect(Token token)
    {
        if (m_lexer.token() != token)
            Fail(m_lexer.line(), QStringLiteral("expected %1, found %2").arg(TokenName(token), Found()));
        m_lexer.Advance();
    }

    QString Found() const
    {
        if (m_lexer.token() == Token::Name) return QStringLiteral("\"%1\"").arg(m_lexer.text());
        if (m_lexer.token() == Token::Quoted) return QStringLiteral("'%1'").arg(m_lexer.text());
        return TokenName(m_lexer.token());
    }

    // term := primary [ "=." value ]
    Term ParseTerm(int depth)
    {
        // The value after =. is a primary, not a term, so a=.b=.c fails at the second =.
        Term left = ParsePrimary(depth);
        if (m_lexer.token() != Token::FactOp) return left;
        // A fact takes the line of its left side.
        const int line = left.line;
        m_lexer.Advance();
        Term value;
        const Token t = m_lexer.token();
        // An empty value, as in colour(X)=. followed by a comma, a close or the clause dot,
        // becomes an atom of one blank. NameTerm and ToText keep that blank unquoted, so it is
        // written as a blank and read back the same way.
        if (t == Token::Comma || t == Token::Close || t == Token::CloseList || t == Token::End) {
            value.kind = Term::Kind::Atom;  // a value written as a single blank
            value.text = QStringLiteral(" ");
            value.line = line;
        } else {
            value = ParsePrimary(depth);
        }
        Term fact;
        fact.kind = Term::Kind::Fact;
        fact.line = line;
        fact.args.push_back(std::move(left));
        fact.args.push_back(std::move(value));
        return fact;
    }

    Term ParsePrimary(int depth)
    {
        // depth grows by one per list or argument level, so kMaxDepth bounds the recursion through
        // ParseTerm, ParsePrimary and Items.
        if (depth > kMaxDepth) Fail(m_lexer.line(), QStringLiteral("terms nested too deeply"));
        Term term;
        term.line = m_lexer.line();
        switch (m_lexer.token()) {
        case Token::Name: {
            term.text = m_lexer.text();
            m_lexer.Advance();
            // A number is tried first, so -1 is a Number. A leading _ or capital then makes a
            // Variable, and anything else, such as 1abc or a lone -, is an Atom.
            if (ParseNumber(term.text, term.number)) {
                term.kind = Term::Kind::Number;
            } else if (term.text[0] == QLatin1Char('_') || term.text[0].isUpper()) {
                term.kind = Term::Kind::Variable;
            } else {
                term.kind = Term::Kind::Atom;
            }
            if (m_lexer.token() == Token::Open) {
                // Only atoms may take arguments; X(1) and 3(a) are refused.
                if (term.kind != Term::Kind::Atom)
                    Fail(term.line, QStringLiteral("\"%1\" cannot name a predicate").arg(term.text));
                term.kind = Term::Kind::Compound;
                m_lexer.Advance();
                term.args = Items(Token::Close, depth);
            }
            return term;
        }
        case Token::Quoted:
            term.kind = Term::Kind::Quoted;
            term.text = m_lexer.text();
            m_lexer.Advance();
            return term;
        case Token::OpenList: {
            m_lexer.Advance();
            term.kind = Term::Kind::List;
            if (m_lexer.token() == Token::CloseList) {
                m_lexer.Advance();
                return term;
            }
            Term first = ParseTerm(depth + 1);
            // A range is taken only right after the first element, and both bounds must be
            // numbers. [1..5] is an Interval, while [1,2..3] fails in Items and [1..5,6] fails at
            // the comma.
            if (m_lexer.token() == Token::Range) {
                m_lexer.Advance();
                Term second = ParseTerm(depth + 1);
                if (first.kind != Term::Kind::Number || second.kind != Term::Kind::Number)
                    Fail(term.line, QStringLiteral("the bounds of an interval must be numbers"));
                term.kind = Term::Kind::Interval;
                term.args.push_back(std::move(first));
                term.args.push_back(std::move(second));
                Expect(Token::CloseList);
                return term;
            }
            term.args.push_back(std::move(first));
            // After the first element a comma hands the rest to Items, which also takes a trailing
            // comma: [a,] reads as [a].
            if (m_lexer.token() == Token::Comma) {
                m_lexer.Advance();
                std::vector<Term> rest = Items(Token::CloseList, depth);
                for (Term& item : rest) term.args.push_back(std::move(item));
            } else {
                Expect(Token::CloseList);
            }
            return term;
        }
        // Fail does not return, so nothing follows the switch.
        default: Fail(m_lexer.line(), QStringLiteral("expected a term, found %1").arg(Found()));
        }
    }

    // Comma-separated terms up to the closing token, which is consumed; a comma before it is
    // tolerated.
    std::vector<Term> Items(Token close, int depth)
    {
        std::vector<Term> items;
        while (m_lexer.token() != close) {
            items.push_back(ParseTerm(depth + 1));
            if (m_lexer.token() == Token::Comma) {
                m_lexer.Advance();
            } else if (m_lexer.token() != close) {
                Fail(m_lexer.line(), QStringLiteral("expected \",\" or %1, found %2").arg(TokenName(close), Found()));
            }
        }
        m_lexer.Advance();
        return items;
    }

    Lexer m_lexer;
};

// Every item must be a fact; the first that is not fails with its own line.
std::vector<Literal> Literals(const Term& list, const QString& what)
{
    if (list.kind != Term::Kind::List) Fail(list.line, QStringLiteral("%1 must be a list [...]").arg(what));
    std::vector<Literal> literals;
    literals.reserve(list.args.size());
    for (const Term& item : list.args) literals.push_back(ToLiteral(item));
    return literals;
}

Clause ToClause(const Term& term)
{
    if (term.args.size() != 3)
        Fail(term.line, QStringLiteral("%1 needs a number, a head list and a body list").arg(term.text));
    const Term& number = term.args[0];
    // Checked before the conversion: a number beyond int has no clause number.
    if (number.kind != Term::Kind::Number || !(std::fabs(number.number) <= double(INT_MAX)) ||
        number.number != std::trunc(number.number))
        Fail(number.line, QStringLiteral("the number of a %1 clause must be a whole number").arg(term.text));
    Clause clause;
    // The check above makes the cast exact. rule(2.0,...) gives 2, while rule(2.5,...) and
    // rule(1e12,...) are refused.
    clause.number = int(number.number);
    clause.line = term.line;
    clause.head = Literals(term.args[1], QStringLiteral("the head of a %1 clause").arg(term.text));
    clause.body = Literals(term.args[2], QStringLiteral("the body of a %1 clause").arg(term.text));
    // An empty body is allowed; an empty head is not.
    if (clause.head.empty()) Fail(term.line, QStringLiteral("a %1 clause needs a head").arg(term.text));
    return clause;
}

// The name may be quoted, an atom or a number. Only its text is kept, and ObjectClauseText always
// writes it quoted, so 3 returns as '3'.
Object ToObject(const Term& term)
{
    if (term.args.size() != 3)
        Fail(term.line, QStringLiteral("object needs a name, a target list and a description list"));
    const Term& name = term.args[0];
    if (name.kind != Term::Kind::Quoted && name.kind != Term::Kind::Atom && name.kind != Term::Kind::Number)
        Fail(name.line, QStringLiteral("the name of an object must be a name"));
    Object object;
    object.name = name.text;
    object.line = term.line;
    object.targets = Literals(term.args[1], QStringLiteral("the targets of an object"));
    object.facts = Literals(term.args[2], QStringLiteral("the description of an object"));
    return object;
}

// Quotes the text in every case and doubles any quote inside: it's becomes 'it''s', which
// Lexer::Quoted reads back as it's.
QString QuoteIfNeeded(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Joins with bare commas and no spaces.
QString Joined(const std::vector<Term>& terms)
{
    QString text;
    for (size_t i = 0; i < terms.size(); ++i) {
        if (i > 0) text += QLatin1Char(',');
        text += terms[i].ToText();
    }
    return text;
}

}  // namespace

// Atoms, numbers and variables are written with their stored text. A parsed number keeps its
// spelling, so 2.50 stays 2.50.
QString Term::ToText() const
{
    switch (kind) {
    case Kind::Atom:
    case Kind::Number:
    case Kind::Variable: return text;
    case Kind::Quoted: return QuoteIfNeeded(text);
    case Kind::Compound: return text + QLatin1Char('(') + Joined(args) + QLatin1Char(')');
    case Kind::List: return QLatin1Char('[') + Joined(args) + QLatin1Char(']');
    case Kind::Interval:
        return QLatin1Char('[') + args[0].ToText() + QStringLiteral("..") + args[1].ToText() + QLatin1Char(']');
    case Kind::Fact: return args[0].ToText() + QStringLiteral("=.") + args[1].ToText();
    }
    return QString();
}

// The name is not checked; an atom that the parser would not read back as an atom needs NameTerm
// instead.
Term AtomTerm(const QString& name)
{
    Term term;
    term.kind = Term::Kind::Atom;
    term.text = name;
    return term;
}

Term NumberTerm(qint64 value)
{
    Term term;
    term.kind = Term::Kind::Number;
    term.text = QString::number(value);
    term.number = double(value);
    return term;
}

Literal Fact(const QString& predicate, std::vector<Term> arguments, Term value)
{
    Literal literal;
    literal.predicate = predicate;
    literal.arguments = std::move(arguments);
    literal.value = std::move(value);
    return literal;
}

Literal Fact(const QString& predicate, const Term& argument, const Term& value)
{
    return Fact(predicate, std::vector<Term>{argument}, value);
}

Literal Fact(const QString& predicate, const Term& first, const Term& second, const Term& value)
{
    return Fact(predicate, std::vector<Term>{first, second}, value);
}

Term VariableTerm(const QString& name)
{
    Term term;
    term.kind = Term::Kind::Variable;
    term.text = name;
    return term;
}

Term IntervalTerm(Term low, Term high)
{
    Term term;
    term.kind = Term::Kind::Interval;
    term.args.push_back(std::move(low));
    term.args.push_back(std::move(high));
    return term;
}

Term CompoundTerm(const QString& functor, std::vector<Term> args)
{
    Term term;
    term.kind = Term::Kind::Compound;
    term.text = functor;
    term.args = std::move(args);
    return term;
}

Term ListTerm(std::vector<Term> items)
{
    Term term;
    term.kind = Term::Kind::List;
    term.args = std::move(items);
    return term;
}

// A literal without arguments is written as a bare atom, so a parsed p()=.v comes back as p=.v.
Term FactTerm(const Literal& literal)
{
    Term left = literal.arguments.empty() ? AtomTerm(literal.predicate)
                                          : CompoundTerm(literal.predicate, literal.arguments);
    Term fact;
    fact.kind = Term::Kind::Fact;
    fact.args.push_back(std::move(left));
    fact.args.push_back(literal.value);
    return fact;
}

// Always writes exactly decimals places: FixedTerm(0.5, 3) writes 0.500.
Term FixedTerm(double value, int decimals)
{
    Term term;
    term.kind = Term::Kind::Number;
    term.number = value;
    term.text = QString::number(value, 'f', decimals);
    return term;
}

// Whole values below 1e15 are written as integers, with the cast in range and exact: 2.0 writes 2.
// Others are fixed to decimals places, then trailing zeros and a bare point are removed:
// DecimalTerm(0.25, 4) goes from 0.2500 to 0.25.
Term DecimalTerm(double value, int decimals)
{
    Term term;
    term.kind = Term::Kind::Number;
    term.number = value;
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        term.text = QString::number(qint64(value));
        return term;
    }
    term.text = QString::number(value, 'f', decimals);
    while (term.text.endsWith(QLatin1Char('0'))) term.text.chop(1);
    if (term.text.endsWith(QLatin1Char('.'))) term.text.chop(1);
    return term;
}

// True only when the parser would read the name back as an atom: it is non-empty, starts with
// neither _ nor a capital, has only word characters and is no number. red passes; Red, my name, 3
// and -2 do not.
bool ReadsAsAtom(const QString& name)
{
    if (name.isEmpty() || name[0] == QLatin1Char('_') || name[0].isUpper()) return false;
    for (QChar c : name)
        if (!IsWordChar(c)) return false;
    double number = 0;
    return !ParseNumber(name, number);
}

Term NameTerm(const QString& name)
{
    Term term = AtomTerm(name);
    // The single blank stays unquoted, since that is how an empty fact value is written and read
    // back.
    if (name != QLatin1String(" ") && !ReadsAsAtom(name)) term.kind = Term::Kind::Quoted;
    return term;
}

namespace {

QString LiteralsJoined(const std::vector<Literal>& literals, QLatin1String separator = QLatin1String(","))
{
    QString text;
    for (size_t i = 0; i < literals.size(); ++i) {
        if (i > 0) text += separator;
        text += literals[i].ToText();
    }
    return text;
}

// Writes name(number,[head],[body]). and leaves out the body for default clauses, which Parse
// reads back by adding an empty body. Rule 3 with head [c=.yes] and an empty body, with no extra
// spacing, gives rule(3,[c=.yes],[]).
QString FramedClause(const char* name, const Clause& clause, bool withBody, const ClauseSpacing& spacing = {})
{
    const QLatin1String comma(spacing.afterListCommas ? ", " : ",");
    QString text = QLatin1String(name) + QLatin1Char('(') + QString::number(clause.number) + comma +
                   ListText(clause.head);
    if (withBody)
        text += comma + QLatin1Char('[') +
                LiteralsJoined(clause.body, QLatin1String(spacing.betweenBodyLiterals ? ", " : ",")) +
                QLatin1Char(']');
    return text + QStringLiteral(").");
}

}  // namespace

QString ListText(const std::vector<Literal>& literals)
{
    return QLatin1Char('[') + LiteralsJoined(literals) + QLatin1Char(']');
}

QString RuleClauseText(const Clause& clause)
{
    return FramedClause("rule", clause, true);
}

QString BackgroundClauseText(const Clause& clause)
{
    return FramedClause("bk", clause, true);
}

QString DefaultClauseText(const Clause& clause)
{
    return FramedClause("default", clause, false);
}

QString ConceptListText(const std::vector<Literal>& concepts)
{
    return QStringLiteral("concept_list(") + ListText(concepts) + QStringLiteral(").");
}

QString ExclusiveClauseText(const std::vector<Literal>& items)
{
    return QStringLiteral("exclusive(") + ListText(items) + QStringLiteral(").");
}

// targets and description are written text, inserted as they are; the description starts on a line
// of its own.
QString ObjectClauseText(const QString& name, const QString& targets, const QString& description)
{
    Term quoted;
    quoted.kind = Term::Kind::Quoted;
    quoted.text = name;
    return QStringLiteral("object(") + quoted.ToText() + QStringLiteral(",[") + targets + QStringLiteral("],\n[") +
           description + QStringLiteral("]).");
}

QString ClauseTermText(const Term& clause)
{
    // Adds the dot that ends a clause, which ToText leaves out.
    return clause.ToText() + QLatin1Char('.');
}

QString BackgroundClauseText(const Clause& clause, const ClauseSpacing& spacing)
{
    return FramedClause("bk", clause, true, spacing);
}

// Any syntax error, in the text or in the fact's shape, gives nullopt. A trailing dot counts as
// one: "p=.1." fails because WholeTerm wants the end after the term.
std::optional<Literal> LiteralOf(QStringView text)
{
    try {
        return ToLiteral(Parser(text).WholeTerm());
    } catch (const SyntaxError&) {
        return std::nullopt;
    }
}

QString Literal::ToText() const
{
    QString text = predicate;
    if (!arguments.empty()) text += QLatin1Char('(') + Joined(arguments) + QLatin1Char(')');
    // "=." and the value are always written, since every literal has a value.
    return text + QStringLiteral("=.") + value.ToText();
}

std::vector<Term> ParseClauses(QStringView text)
{
    // The whole file as raw terms, with no sorting by functor.
    return Parser(text).Clauses();
}

Literal ToLiteral(const Term& term)
{
    if (term.kind != Term::Kind::Fact)
        Fail(term.line, QStringLiteral("expected a fact predicate(arguments)=.value, found %1").arg(term.ToText()));
    const Term& left = term.args[0];
    if (left.kind != Term::Kind::Compound && left.kind != Term::Kind::Atom)
        Fail(term.line, QStringLiteral("a fact must begin with a predicate name, found %1").arg(left.ToText()));
    const Term& value = term.args[1];
    // The value may be an atom, a quoted name, a number, a variable or an interval, so
    // colour(X)=.[1..5] is a literal while p=.[a] and p=.q(1) are refused.
    if (value.kind == Term::Kind::Compound || value.kind == Term::Kind::List || value.kind == Term::Kind::Fact)
        Fail(value.line, QStringLiteral("the value of a fact must be a name, a number, a variable or an interval"));
    for (const Term& argument : left.args)
        if (!argument.IsConstant() && argument.kind != Term::Kind::Variable)
            Fail(argument.line, QStringLiteral("the arguments of a fact must be names, numbers or variables"));
    Literal literal;
    literal.predicate = left.text;
    literal.arguments = left.args;
    literal.value = value;
    literal.line = term.line;
    return literal;
}

// Cuts the text into source slices without parsing their structure. Each slice runs from the
// clause's first token through its dot, so comments inside a clause are kept and those between
// clauses are not. The first token names the clause, so object('x',[],[]) is named object. A
// clause with no dot fails at the line where it starts.
std::vector<ClauseText> SplitClauses(QStringView text, const QString& stopBefore, qsizetype* stoppedAt)
{
    std::vector<ClauseText> clauses;
    Lexer lexer(text);
    while (lexer.token() != Token::Eof) {
        ClauseText clause;
        clause.line = lexer.line();
        const qsizetype start = lexer.start();
        clause.start = start;
        if (lexer.token() == Token::Name || lexer.token() == Token::Quoted) clause.name = lexer.text();
        // An empty stopBefore never stops. Otherwise the scan ends before the first clause of that
        // name, and stoppedAt gets its offset rather than the text's size.
        if (!stopBefore.isEmpty() && clause.name == stopBefore) {
            if (stoppedAt) *stoppedAt = start;
            return clauses;
        }
        while (lexer.token() != Token::End) {
            if (lexer.token() == Token::Eof)
                Fail(clause.line, QStringLiteral("the clause that starts here has no \".\" at its end"));
            lexer.Advance();
        }
        clause.text = text.mid(start, lexer.end() - start).toString();
        clauses.push_back(std::move(clause));
        lexer.Advance();
    }
    if (stoppedAt) *stoppedAt = text.size();
    return clauses;
}

File Parse(QStringView text, const ObjectSink& onObject)
{
    File file;
    Parser(text).ForEachClause([&](Term&& clause) {
        // Top-level terms that are no compound, such as a bare atom or fact, go to others.
        if (clause.kind != Term::Kind::Compound) {
            file.others.push_back(std::move(clause));
            return;
        }
        const QString& name = clause.text;
        // Several concept_list clauses append to one list.
        if (name == QLatin1String("concept_list")) {
            if (clause.args.size() != 1) Fail(clause.line, QStringLiteral("concept_list needs one list"));
            for (Literal& item : Literals(clause.args[0], QStringLiteral("the concept list")))
                file.concepts.push_back(std::move(item));
            file.hasConceptList = true;
        } else if (name == QLatin1String("object")) {
            // Objects go to the sink only, never into file.objects here.
            onObject(ToObject(clause));
        } else if (name == QLatin1String("bk")) {
            file.background.push_back(ToClause(clause));
        } else if (name == QLatin1String("rule")) {
            file.rules.push_back(ToClause(clause));
        } else if (name == QLatin1String("default") && clause.args.size() == 2) {
            Term withBody = clause;
            withBody.args.push_back(Term{Term::Kind::List, QString(), 0, {}, clause.line});
            file.defaults.push_back(ToClause(withBody));
        } else if (name == QLatin1String("exclusive") && clause.args.size() == 1) {
            file.exclusive.push_back(Literals(clause.args[0], QStringLiteral("the exclusive list")));
        } else if (name == QLatin1String("descriptor")) {
            file.descriptors.push_back(std::move(clause));
        } else {
            file.others.push_back(std::move(clause));
        }
    });
    return file;
}

File Parse(QStringView text)
{
    std::vector<Object> objects;
    File file = Parse(text, [&](Object&& object) { objects.push_back(std::move(object)); });
    file.objects = std::move(objects);
    return file;
}

namespace {
std::function<void()>& GrowthCheck()
{
    // One check for the whole process, set by SetReadGrowthCheck; while it is empty, nothing is
    // checked.
    static std::function<void()> check;
    return check;
}

void CheckGrowth()
{
    // An exception from the check passes out of ReadTextFile or ParseFile to their caller, which
    // is how the check can stop a read.
    if (GrowthCheck()) GrowthCheck()();
}

// Reading a mebibyte at a time and checking every 64 objects bounds how much can grow between two
// checks.
constexpr qint64 kReadChunk = 1 << 20;
constexpr int kObjectsBetweenChecks = 64;
}  // namespace

void SetReadGrowthCheck(std::function<void()> check)
{
    GrowthCheck() = std::move(check);
}

QString ReadTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("cannot open %1").arg(path));
    // A megabyte at a time, decoded as it comes, so a bound on memory is looked at as the
    // text grows.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text;
    for (;;) {
        const QByteArray chunk = file.read(kReadChunk);
        if (file.error() != QFileDevice::NoError) throw FileError(QStringLiteral("cannot read %1").arg(path));
        // An empty chunk without an error is the end of the file.
        if (chunk.isEmpty()) break;
        // The decoder keeps its state between chunks, so a UTF-8 character split at a chunk
        // boundary is still decoded whole.
        text += utf8.decode(chunk);
        CheckGrowth();
    }
    return text;
}

void WriteTextFile(const QString& path, QString text)
{
    // Files are written with CRLF line ends.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = text.toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw FileError(QStringLiteral("cannot create %1").arg(path));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("cannot write %1").arg(path));
}

File ParseFile(const QString& path)
{
    std::vector<Object> objects;
    File file = ParseFile(path, [&](Object&& object) { objects.push_back(std::move(object)); });
    file.objects = std::move(objects);
    return file;
}

File ParseFile(const QString& path, const ObjectSink& onObject)
{
    const QString text = ReadTextFile(path);
    int sinceCheck = 0;
    // Wraps the caller's sink so the growth check runs after every 64th object, since the sink may
    // keep what it is given.
    const ObjectSink checked = [&](Object&& object) {
        onObject(std::move(object));
        if (++sinceCheck == kObjectsBetweenChecks) {
            sinceCheck = 0;
            CheckGrowth();
        }
    };
    try {
        return Parse(text, checked);
    } catch (const SyntaxError& e) {
        throw SyntaxError(path + QStringLiteral(", ") + e.text(), e.line());
    }
}

RecogniserInput ParseRecogniserInput(QStringView text)
{
    QStringList paths;
    int lineNumber = 0;
    // Expects two non-blank lines, each a quoted path and a dot: the rule file, then the test
    // file.
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        line = line.trimmed();
        if (line.isEmpty()) continue;
        // The path runs from the first quote to the last "'." so a quote inside it is kept.
        if (!line.startsWith(QLatin1Char('\'')) || !line.endsWith(QLatin1String("'.")) || line.size() < 3)
            Fail(lineNumber, QStringLiteral("expected a quoted path followed by \".\""));
        const QStringView path = line.mid(1, line.size() - 3);
        if (path.isEmpty()) Fail(lineNumber, QStringLiteral("empty path"));
        if (paths.size() == 2) Fail(lineNumber, QStringLiteral("more than two paths"));
        paths.append(path.toString());
    }
    // Here lineNumber is the count of lines read, blank ones included.
    if (paths.size() < 2) Fail(lineNumber, QStringLiteral("expected two paths, the rule file and the test file"));
    return {paths[0], paths[1]};
}

QString RecogniserInputText(const RecogniserInput& input)
{
    // The inverse of ParseRecogniserInput: paths are written without doubling quotes, just as it
    // reads them.
    return QLatin1Char('\'') + input.ruleFile + QStringLiteral("'.\n'") + input.testFile + QStringLiteral("'.\n");
}

Status ReadFile(const QString& path, File& file, const ObjectSink& onObject)
{
    // Without a sink, objects are gathered into file.objects; with one, they go only to the sink.
    return CatchAsStatus([&] { file = onObject ? ParseFile(path, onObject) : ParseFile(path); });
}

Status ReadText(const QString& path, QString& text)
{
    return CatchAsStatus([&] { text = ReadTextFile(path); });
}

Status SaveText(const QString& path, const QString& text)
{
    return CatchAsStatus([&] { WriteTextFile(path, text); });
}

Status ReadClauses(const QString& path, std::vector<Term>& clauses)
{
    return CatchAsStatus([&] {
        const QString text = ReadTextFile(path);
        try {
            // Reads raw terms like ParseClauses, with the path put in front of syntax errors as
            // ParseFile does.
            clauses = ParseClauses(text);
        } catch (const SyntaxError& e) {
            throw SyntaxError(path + QStringLiteral(", ") + e.text(), e.line());
        }
    });
}

Status ReadRecogniserInput(const QString& path, RecogniserInput& input)
{
    return CatchAsStatus([&] { input = ParseRecogniserInput(ReadTextFile(path)); });
}

}  // namespace Description
