/*
 * Classifies the blocks of a layout with a decision tree and updates that tree by error
 * correction. The constructor reads a names file (a class list, then variable names), whose parsed
 * result is cached by its text. Instances are singly linked lists of Instance_Node, read from
 * ".dat" rows by ParseInstances or built from layout blocks by Set_Instances. Classify labels
 * blocks with a shared cached compact tree. UpdateClassifier loads the ".dtr" tree, relearns from
 * misclassified blocks, then writes ".dat", ".rul" and the tree. Labels and names are compared by
 * address, so they must all come from the table Symbols() returns; problems gather in m_problems
 * until TakeProblems.
 */
#include "classifier/BlockClassifier.h"
#include "classifier/TreeCache.h"

#include "classifier/NumberText.h"
#include "layout/model/Layout.h"
#include "platform/Errors.h"
#include "platform/FaultPoint.h"
#include "platform/FileReplace.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <mutex>
#include <string>
#include <utility>

// The names of a names file's text, interned in a table of their own that no run writes to,
// so classifiers reading the same text share them.
struct ParsedNames {
    // Owns the strings that variables point into, so they stay valid while this object is shared.
    CSymbolTable symbols;
    std::vector<const char*> variables;  // none when the text is refused
    std::vector<std::string> classes;
    // Set only when the text has no NUL and declares exactly CFeatures::kCount variables.
    bool ok = false;
};

namespace {

// One viewer for the process; SetTreeReportViewer replaces it, and ShowTreeReport calls it only
// when it is set.
TreeReportViewer& Viewer()
{
    static TreeReportViewer viewer;
    return viewer;
}

// Bytes are widened through unsigned char to 0..255, so -1 can never be mistaken for a byte.
constexpr int kEnd = -1;

bool IsBlankOrControl(int c)
{
    // kEnd also passes the c < 0x20 test; bytes above 0x7f count as visible.
    return c == kEnd || c == ' ' || c < 0x20 || c == 0x7f;
}

// Byte-by-byte reading with one character of look-back, as the file formats are defined.
class ByteReader {
public:
    explicit ByteReader(const QByteArray& text) : m_text(text) {}
    int Get() { return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos++]) : kEnd; }
    int Peek() const { return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos]) : kEnd; }
    // Valid only after a Get that returned a byte: at the end Get does not advance, so Unget would
    // step back too far.
    void Unget() { --m_pos; }

private:
    // Held by reference: the text must outlive the reader.
    const QByteArray& m_text;
    qsizetype m_pos = 0;
};

void SkipComment(ByteReader& in)
{
    // The line feed is consumed too.
    for (int c = in.Get(); c != kEnd && c != '\n'; c = in.Get()) {}
}

// Skips the rest of a names-file entry: up to a full stop followed by a blank, a control
// character or the end, or up to a line feed.
void SkipEntry(ByteReader& in)
{
    for (;;) {
        const int c = in.Get();
        if (c == kEnd || c == '\n') return;
        if (c == '|') {
            // SkipComment eats the comment's line feed, so the entry goes on into the next line.
            SkipComment(in);
        } else if (c == '.') {
            const int next = in.Get();
            // "3.5" keeps going, because '5' is not blank; "x. " ends the entry.
            if (IsBlankOrControl(next)) return;
            in.Unget();
        }
    }
}

// The first entry of a names file, the classes separated by commas; it ends as SkipEntry says.
void ReadClassList(ByteReader& in, std::vector<std::string>& classes)
{
    std::string name;
    auto endName = [&] {
        // Empty names, as between ",,", are dropped.
        if (!name.empty()) classes.push_back(name);
        name.clear();
    };
    for (;;) {
        const int c = in.Get();
        if (c == kEnd || c == '\n') break;
        if (c == '|') {
            SkipComment(in);
        } else if (c == ',') {
            endName();
        } else if (c == '.' && IsBlankOrControl(in.Peek())) {
            // Consumes the blank that followed the full stop.
            in.Get();
            break;
        } else if (!IsBlankOrControl(c)) {
            name += static_cast<char>(c);
        }
    }
    // Keeps the last name, which has no comma after it.
    endName();
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True when the whole field is one decimal number.
bool WholeNumber(QByteArrayView field, double& value)
{
    const char* begin = field.data();
    const char* end = begin + field.size();
    // The fixed format takes no exponent; from_chars also takes no leading '+' or blank.
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    // "1.2.3" fails because parsing stops at the second '.'.
    return !field.isEmpty() && error == std::errc() && stop == end;
}

QString Number(int value)
{
    return QString::number(value);
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

void ParseNames(const QByteArray& text, ParsedNames& names)
{
    // Names are kept as C strings in the tree file: a NUL would cut one short there.
    if (text.contains('\0')) return;
    ByteReader in(text);
    // The class list is always the first entry.
    ReadClassList(in, names.classes);
    for (;;) {
        int c = in.Get();
        if (c == kEnd) break;
        if (c == '|') {
            SkipComment(in);
            continue;
        }
        // Blanks and control bytes between entries are passed over.
        if (IsBlankOrControl(c)) continue;
        std::string name;
        for (; c != ':'; c = in.Get()) {
            if (c == kEnd) break;  // a name the file leaves without its colon declares nothing
            if (c == '|') {
                SkipComment(in);
                continue;
            }
            if (c == ' ') {
                // A run of spaces becomes one underscore: "block  height" becomes "block_height".
                if (name.empty() || name.back() != '_') name += '_';
            } else {
                name += static_cast<char>(c);
            }
            // One overlong name refuses the whole text, leaving variables empty and ok false.
            if (static_cast<int>(name.size()) > CBlockClassifier::kMaxToken) {
                names.variables.clear();
                return;
            }
        }
        // Stops at the end of the text with no colon; the name read so far is not pushed.
        if (c == kEnd) break;
        // Interned in this text's own table, so equal names share one address.
        names.variables.push_back(names.symbols.Symbol_Address(name));
        SkipEntry(in);
    }
    // A file declaring more or fewer variables than CFeatures::kCount is refused.
    if (names.variables.size() != static_cast<size_t>(CFeatures::kCount)) {
        names.variables.clear();
        return;
    }
    names.ok = true;
}

// The names of the text last read, kept while the same text comes again.
std::shared_ptr<const ParsedNames> NamesOf(const QByteArray& text)
{
    // A single-entry cache: only the last text read is kept.
    static std::mutex mutex;
    static QByteArray keptText;
    static std::shared_ptr<const ParsedNames> kept;
    {
        std::lock_guard lock(mutex);
        // Sizes are compared first so that differing texts usually avoid a byte-by-byte
        // comparison.
        if (kept && keptText.size() == text.size() && keptText == text) return kept;
    }
    // Parsed outside the lock: two threads may parse the same text, and the last to finish is
    // kept.
    auto names = std::make_shared<ParsedNames>();
    ParseNames(text, *names);
    std::lock_guard lock(mutex);
    keptText = text;
    kept = names;
    // Callers hold their own reference, so replacing kept later leaves their names valid.
    return names;
}

}  // namespace

TreeReportViewer SetTreeReportViewer(TreeReportViewer viewer)
{
    // The previous viewer is returned so a caller can put it back.
    TreeReportViewer before = std::move(Viewer());
    Viewer() = std::move(viewer);
    return before;
}

CBlockClassifier::CBlockClassifier(QString path, QString namesFilePath, IProgress* progress)
    : m_basePath(Paths::WithoutExtension(path)),
      m_namesFilePath(std::move(namesFilePath)),
      m_tree(std::make_unique<CDecisionTree>()),
      m_progress(progress ? progress : &m_nullProgress)
{
    // Every run reads the names file: its bytes are kept while it is unchanged, and so are
    // the names read from them.
    QByteArray names;
    // The names are only read when CachedFileText succeeds.
    if (CachedFileText(m_namesFilePath, names)) {
        m_noFeatures = 1;
        m_namesOk = ReadVariableNames(names);
    }
}

CBlockClassifier::~CBlockClassifier()
{
    ReleaseInstances();
}

void CBlockClassifier::ReleaseInstances()
{
    // A list that m_listGivenAway marks as handed on is not deleted here.
    if (!m_listGivenAway) Delete_Instance_List(m_instances);
    m_instances = nullptr;
}

void CBlockClassifier::ErrorBox(const QString& message)
{
    // Problems reported by the tree come before this message, keeping their order.
    Problems fromTree = m_tree->TakeProblems();
    m_problems.insert(m_problems.end(), fromTree.begin(), fromTree.end());
    m_problems.push_back(Problem{message, PromptIcon::Stop});
}

Problems CBlockClassifier::TakeProblems()
{
    Problems fromTree = m_tree->TakeProblems();
    m_problems.insert(m_problems.end(), fromTree.begin(), fromTree.end());
    // Leaves m_problems empty for the next run.
    return std::exchange(m_problems, {});
}

const CFeatures* CBlockClassifier::GetFeatures(int block) const
{
    // Any block outside 0..size-1 gives nullptr rather than an error.
    return block >= 0 && block < static_cast<int>(m_features.size()) ? m_features[static_cast<size_t>(block)].get()
                                                                     : nullptr;
}

// ---- names file ----------------------------------------------------------------------

int CBlockClassifier::ReadVariableNames(QIODevice& file)
{
    return ReadVariableNames(file.readAll());
}

int CBlockClassifier::ReadVariableNames(const QByteArray& text)
{
    // Kept in m_names so the pointers copied into m_variableNames stay valid.
    m_names = NamesOf(text);
    m_classNames = m_names->classes;
    m_variableNames = m_names->variables;
    // Re-interned in the tree's table, where one exists, so they compare by address with the
    // tree's names.
    if (m_symbols)
        for (const char*& name : m_variableNames) name = m_symbols->Symbol_Address(name);
    return m_names->ok ? 1 : 0;
}

// ---- block description file ------------------------------------------------------------

int CBlockClassifier::ReadInstances(QIODevice& file)
{
    return ReadInstances(file.readAll());
}

int CBlockClassifier::ReadInstances(const QByteArray& text)
{
    Instance_Node* read = nullptr;
    int count = 0;
    // On failure the instances already held are left untouched.
    if (!ParseInstances(text, read, count)) return 0;
    // The instances read go in front of those already held, last line first.
    if (read) {
        Instance_Node* tail = read;
        while (tail->next) tail = tail->next;
        tail->next = m_instances;
        m_instances = read;
    }
    m_instanceCount += count;
    return 1;
}

bool CBlockClassifier::ParseInstances(const QByteArray& text, Instance_Node*& list, int& count)
{
    list = nullptr;
    count = 0;
    m_readError.clear();
    // The names the values take are those of the table the labels go to.
    CSymbolTable& symbols = Symbols();
    auto fail = [&](int row, const QString& why) {
        // Also frees the current row's instance, which is linked into list before its fields are
        // read.
        Delete_Instance_List(list);
        list = nullptr;
        count = 0;
        m_readError = QStringLiteral("Row %1: %2").arg(row).arg(why);
        return false;
    };
    // One row per line: the values, then the class and its full stop; CR LF and blank lines
    // between rows are passed over.
    int row = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype end = text.indexOf('\n', pos);
        const bool lineEnd = end >= 0;
        if (!lineEnd) end = text.size();
        QByteArrayView line(text.constData() + pos, end - pos);
        // With no line feed pos becomes size + 1, which ends the loop after this line.
        pos = end + 1;
        ++row;
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        // Only digits, '.' and ',' may appear, so blanks and minus signs are refused; an
        // unprintable byte is shown as \x followed by two hex digits.
        for (char c : line)
            if (!IsDigit(c) && c != '.' && c != ',')
                return fail(row, QStringLiteral("the character '%1' is not allowed")
                                     .arg(c >= 0x20 && c < 0x7f
                                              ? QString(QLatin1Char(c))
                                              : QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'))));
        // The full stop is removed before the fields are split.
        if (line.endsWith('.'))
            line.chop(1);
        else if (!lineEnd)
            return fail(row, QStringLiteral("the file ends before the class"));
        auto* instance = new Instance_Node;
        // Prepended, so the list runs from the last row to the first.
        instance->next = list;
        list = instance;
        size_t variable = 0;
        for (qsizetype from = 0;;) {
            const qsizetype comma = line.indexOf(',', from);
            // For "3.5,2,1" the fields are "3.5" and "2", then "1", which has no comma after it
            // and is the class.
            const QByteArrayView field = line.sliced(from, (comma < 0 ? line.size() : comma) - from);
            if (field.size() > kMaxToken) return fail(row, QStringLiteral("a field holds more than 99 characters"));
            if (comma < 0) {
                const std::string label(field.data(), static_cast<size_t>(field.size()));
                // The class must be all digits and one of the names in the class list.
                if (label.empty() || !std::all_of(label.begin(), label.end(), IsDigit) ||
                    std::find(m_classNames.begin(), m_classNames.end(), label) == m_classNames.end())
                    return fail(row, QStringLiteral("the class '%1' is not listed in the Names file")
                                         .arg(QString::fromLatin1(field)));
                // Interned in the same table as the tree's labels so ErrorCorrection can compare
                // them by address.
                instance->label = symbols.Symbol_Address(label);
                break;
            }
            double value = 0.0;
            if (!WholeNumber(field, value))
                return fail(row, QStringLiteral("'%1' is not one number").arg(QString::fromLatin1(field)));
            // Too many values are refused; a row with fewer than the variables is not.
            if (variable >= m_variableNames.size())
                return fail(row, QStringLiteral("more values than the %1 variables").arg(m_variableNames.size()));
            auto* v = new Instance_Value;
            v->name = m_variableNames[variable++];
            v->number = value;
            v->kind = NUMERIC;
            // Values are prepended, so the last variable comes first.
            v->next = instance->values;
            instance->values = v;
            from = comma + 1;
        }
        // Blank lines are not counted, though they do advance row for messages.
        ++count;
    }
    return true;
}

// ---- instances from a layout -------------------------------------------------------------

int CBlockClassifier::Set_Instances(CLayout& layout)
{
    // The old list is freed before the new one is built; m_instanceCount must already hold the
    // block count.
    ReleaseInstances();
    m_features.clear();
    m_features.resize(static_cast<size_t>(m_instanceCount));
    CSymbolTable& symbols = Symbols();
    Instance_Node* list = nullptr;
    for (int i = 0; i < m_instanceCount; ++i) {
        const CBlock* block = layout.GetBlock(0, i);
        auto features = std::make_unique<CFeatures>();
        features->SetFromBlock(*block);
        auto* instance = new Instance_Node;
        instance->next = list;
        list = instance;
        // Variables are numbered from 1; name v - 1 goes with variable v.
        for (int v = 1; v <= GetVariableCount(); ++v) {
            auto* value = new Instance_Value;
            value->name = m_variableNames[static_cast<size_t>(v - 1)];
            value->number = features->GetVariable(v);
            value->kind = NUMERIC;
            value->next = instance->values;
            instance->values = value;
        }
        const int type = block->GetType();
        // Types up to 0 are shifted by one: -1 gives "0", and 0 and 1 both give "1".
        instance->label = symbols.Symbol_Address(std::to_string(type <= 0 ? type + 1 : type));
        m_features[static_cast<size_t>(i)] = std::move(features);
    }
    // The list runs from the last block to the first.
    m_instances = list;
    return m_instanceCount;
}

void CBlockClassifier::ClassifyInstances(CLayout& layout, const CCompactTree& tree)
{
    // The first node is the last block, so block counts down: with 3 blocks the nodes are blocks
    // 2, 1, 0.
    int block = m_instanceCount - 1;
    for (Instance_Node* instance = m_instances; instance && block >= 0; instance = instance->next, --block) {
        const char* label = tree.Classify(*instance, m_problems);
        int type = 0;
        // A missing or non-numeric label leaves type at 0.
        if (label) std::from_chars(label, label + std::char_traits<char>::length(label), type);
        m_features[static_cast<size_t>(block)]->SetClass(type);
        layout.GetBlock(0, block)->SetType(type);
    }
    // The description is rewritten from the classified features.
    WriteDescription();
}

void CBlockClassifier::WriteDescription()
{
    std::string lines;
    // Empty entries are passed over.
    for (const auto& features : m_features)
        if (features) features->AppendDescriptionLine(lines);
    const QByteArray text = QByteArray::fromStdString(lines);
    // Written again at every classification from the blocks it describes: replaced whole,
    // without waiting for the disk on each page.
    if (!FileReplace::WriteOver(m_basePath + QStringLiteral(".dat"), text))
        ErrorBox(QStringLiteral("Document description file could not be saved"));
}

void CBlockClassifier::WriteRules(const QString& treeFilePath)
{
    std::string listing;
    m_tree->Print_Tree(listing);
    listing += '\n';
    // Written in text mode: every line ends in CR LF.
    QByteArray text;
    // Room for a CR before every byte, the worst case.
    text.reserve(static_cast<qsizetype>(listing.size() * 2));
    for (char c : listing) {
        if (c == '\n') text += '\r';
        text += c;
    }
    QSaveFile file(Paths::WithExtension(treeFilePath, QStringLiteral(".rul")));
    // QSaveFile replaces the rules file only if commit succeeds; otherwise the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        m_progress->Hide();
        ErrorBox(QStringLiteral("Tree.rul could not be saved"));
    }
}

// ---- classification -----------------------------------------------------------------------

int CBlockClassifier::Classify(CLayout& layout, CTrainingSetup settings)
{
    try {
        // Refused before any tree is read when the names were not accepted.
        if (!m_namesOk) return Refuse(QStringLiteral("Names file could not be opened or the features are not correct"));
        // The tree is read once and kept while its file is unchanged; runs share it.
        QString refusal;
        std::shared_ptr<const CCompactTree> kept = CachedTree(settings.treeFilePath, refusal);
        if (!kept) {
            // A missing tree may come back from its update or its previous version.
            const QString recovered = RecoverTree(settings.treeFilePath);
            if (!recovered.isEmpty()) {
                m_problems.push_back(Problem{recovered, PromptIcon::Information});
                // Read again, now that the tree file has been restored.
                kept = CachedTree(settings.treeFilePath, refusal);
            }
        }
        if (!kept) return Refuse(refusal);
        m_instanceCount = layout.GetBlockCount(0);
        if (m_instanceCount <= 0) return Refuse(QStringLiteral("There are not testing instances"));
        // Set_Instances needs m_instanceCount to be set first.
        m_noFeatures = 0;
        Set_Instances(layout);
        ClassifyInstances(layout, *kept);
        return 1;
    } catch (const VeltraError& e) {
        return Refuse(e.text());
    }
}

int CBlockClassifier::UpdateClassifier(CLayout& layout, CTrainingSetup settings)
{
    try {
        if (!m_namesOk) return Refuse(QStringLiteral("Names file could not be opened or the features are not correct"));
        // The progress range runs from 0 to 8 in steps of 1.
        m_progress->SetRange(0, 8, 1);
        m_progress->Show();
        const QString t = Paths::WithoutExtension(settings.treeFilePath);
        const QString treeFile = t + QStringLiteral(".dtr");
        Step(QStringLiteral("Load decision tree"));
        const QString refusal = LoadTree(treeFile);
        if (!refusal.isEmpty()) return Refuse(refusal);
        Step(QStringLiteral("Set instances"));
        if (Cancelled()) return Stop();
        m_instanceCount = layout.GetBlockCount(0);
        if (m_instanceCount <= 0) return Refuse(QStringLiteral("There are not testing instances"));
        m_noFeatures = 0;
        Set_Instances(layout);
        Step(QStringLiteral("Update tree in error correction mode"));
        // Statistics are taken from the instances before the tree learns from them.
        if (settings.test) m_tree->Compute_Statistics(m_instances, m_instanceCount);
        // Runs without pruning; false means Cancel was asked for.
        if (!ErrorCorrection(0)) return Stop();
        // From here on the run writes its files: a Cancel now comes too late to keep them.
        if (Cancelled()) return Stop();
        WriteDescription();
        WriteRules(settings.treeFilePath);
        Step(QStringLiteral("Save decision tree"));
        const QString updated = t + QStringLiteral("Upd.dtr");
        // The new tree first goes to "Upd.dtr", leaving the tree in place if this fails.
        if (!SaveTree(updated)) return Refuse(QStringLiteral("Blocks file could not be saved"));
        StepIt();
        m_progress->Hide();
        // The previous tree is copied to ".old" first; the new one then replaces the tree in
        // one rename, so the tree path names a whole tree at every moment.
        if (QFile::exists(treeFile) && !FileReplace::CopyOver(treeFile, t + QStringLiteral(".old")))
            return Refuse(QStringLiteral("Blocks file could not be saved"));
        // A named point between keeping the old tree and the rename.
        FaultPoint::Reach("tree-update:old-kept");
        if (!FileReplace::RenameOver(updated, treeFile))
            return Refuse(QStringLiteral("Blocks file could not be saved"));
        WriteCompactTree(treeFile, *m_tree);
        // An empty tree path makes the report show settings.treeFilePath.
        ShowTreeReport(m_basePath, settings, QString());
        return 1;
    } catch (const VeltraError& e) {
        return Refuse(e.text());
    }
}

bool CBlockClassifier::ErrorCorrection(int pruning)
{
    // m_trace gets one character per instance checked: '.' when right, '*' when wrong.
    m_trace.clear();
    QString progressText;
    // Repeats passes until one has no errors; each error removes one instance, so n instances need
    // at most n + 1 passes.
    for (;;) {
        int errors = 0;
        int seen = 0;
        // The pointer to the current link lets a node be unlinked without tracking the one before
        // it.
        Instance_Node** link = &m_instances;
        while (*link) {
            if (Cancelled()) return false;
            Instance_Node* instance = *link;
            const char* found = m_tree->Classify_Instance(instance);
            // The labels are compared by address, so both must come from the same symbol table.
            if (found == instance->label) {
                m_trace += QLatin1Char('.');
                progressText += QLatin1Char('.');
                m_progress->SetText(progressText);
                link = &instance->next;
            } else {
                m_trace += QLatin1Char('*');
                progressText += QLatin1Char('*');
                m_progress->SetText(progressText);
                *link = instance->next;
                instance->next = nullptr;
                ++errors;
                m_tree->Update_Tree_Lazily(instance);
                if (pruning) m_tree->Prune_Tree();
            }
            // Every 100 instances the progress text starts again, so it stays short.
            if (++seen % 100 == 0) progressText.clear();
        }
        if (errors == 0) break;
    }
    Step(QStringLiteral("Decision tree updated"));
    return true;
}

// ---- shared steps ----------------------------------------------------------------------------

void CBlockClassifier::StepIt()
{
    m_progress->StepIt();
}

void CBlockClassifier::Step(const QString& text)
{
    StepIt();
    m_progress->SetText(text);
}

bool CBlockClassifier::Cancelled() const
{
    return m_progress->CancelRequested();
}

// Hides the progress without adding a problem; used for Cancel.
int CBlockClassifier::Stop()
{
    m_progress->Hide();
    return 0;
}

// Unlike Stop, records the message as a Stop problem.
int CBlockClassifier::Refuse(const QString& message)
{
    m_progress->Hide();
    ErrorBox(message);
    return 0;
}

void CBlockClassifier::UseTree(std::shared_ptr<CSymbolTable> symbols, std::shared_ptr<CDecisionTree> tree)
{
    // Names and labels are compared by address: the names must be the new table's strings
    // (with no table, those of the names read).
    if (symbols)
        for (const char*& name : m_variableNames) name = symbols->Symbol_Address(name);
    else if (m_names)
        m_variableNames = m_names->variables;
    m_symbols = std::move(symbols);
    // The tree may be shared with other classifiers.
    m_tree = std::move(tree);
}

CSymbolTable& CBlockClassifier::Symbols()
{
    // A new table is created on first use; the current tree is kept.
    if (!m_symbols) UseTree(std::make_shared<CSymbolTable>(), m_tree);
    return *m_symbols;
}

QString CBlockClassifier::RecoverTree(const QString& treeFilePath)
{
    // Nothing is done when no path is given or the tree file exists.
    if (treeFilePath.isEmpty() || QFileInfo(treeFilePath).isFile()) return QString();
    // A replacement that an earlier version stopped half-way leaves the tree missing with its
    // update or its previous version beside it; the newer one that reads whole comes back.
    const QString base = Paths::WithoutExtension(treeFilePath);
    // The update is tried before the previous version.
    for (const QString& candidate : {base + QStringLiteral("Upd.dtr"), base + QStringLiteral(".old")}) {
        QFile file(candidate);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray data = file.readAll();
        CSymbolTable symbols;
        CDecisionTree probe;
        // Read into a throwaway tree and table only to check that the candidate is whole.
        if (file.error() != QFileDevice::NoError || !probe.Read_Tree(data, symbols)) continue;
        // If the copy fails no message is given, so the callers see nothing restored.
        if (!FileReplace::CopyOver(candidate, treeFilePath)) return QString();
        return QStringLiteral("The decision tree file %1 was missing: it has been restored from %2.")
            .arg(treeFilePath, candidate);
    }
    return QString();
}

QString CBlockClassifier::LoadTree(const QString& treeFilePath)
{
    const QString recovered = RecoverTree(treeFilePath);
    if (!recovered.isEmpty()) m_problems.push_back(Problem{recovered, PromptIcon::Information});
    QFile file(treeFilePath);
    if (treeFilePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("Decision tree file could not be opened");
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return QStringLiteral("Decision tree file could not be opened");
    // Read into the table the instances' labels also use.
    if (!m_tree->Read_Tree(data, Symbols())) return QStringLiteral("Old/Incorrect version of the decision tree");
    return QString();
}

QString CBlockClassifier::LoadInstances(const QString& formatMessage)
{
    QFile file(m_basePath + QStringLiteral(".dat"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral(".dat file could not be opened");
    // Kept so ComputeStatisticsOnData can parse it again later.
    m_dataText = file.readAll();
    if (file.error() != QFileDevice::NoError) return QStringLiteral(".dat file could not be opened");
    // The row error from ParseInstances follows the caller's message on a new line.
    if (!ReadInstances(m_dataText)) return formatMessage + QLatin1Char('\n') + m_readError;
    return QString();
}

bool CBlockClassifier::SaveTree(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return WriteTreeFile(file);
}

bool CBlockClassifier::WriteTreeFile(QSaveFile& file)
{
    const QByteArray bytes = m_tree->Write_Tree(Symbols());
    // Committed only when every byte was written.
    return file.write(bytes) == bytes.size() && file.commit();
}

void CBlockClassifier::ComputeStatisticsOnData()
{
    Instance_Node* list = nullptr;
    int count = 0;
    // On a parse error no instances are used, since fail leaves list empty.
    if (!ParseInstances(m_dataText, list, count)) count = 0;
    m_tree->Compute_Statistics(list, count);
    // These instances are never joined to m_instances and are freed here.
    Delete_Instance_List(list);
}

// ---- report -----------------------------------------------------------------------------------

void CBlockClassifier::ShowTreeReport(const QString& dataBasePath, const CTrainingSetup& settings,
                                      const QString& treeFilePath)
{
    const CDecisionTree& tree = *m_tree;
    CTreeReport report;
    report.version = QStringLiteral("TREVIK %1.%2").arg(tree.version_major).arg(tree.version_minor);
    report.variableNames =
        QStringLiteral("Variable names... %1 loaded from %2").arg(Number(GetVariableCount()), m_namesFilePath);
    report.treeFile = treeFilePath.isEmpty() ? settings.treeFilePath : treeFilePath;
    report.restoredTree = Text(tree.load_trace);
    report.savedTree = Text(tree.save_trace);
    if (settings.test)
        report.depthAndLeaves =
            QStringLiteral("Depth: %1, Leaves: %2").arg(Number(tree.max_depth), Number(tree.decision_node_count));
    if (settings.unpruning)
        report.pruning = QStringLiteral("Unpruning tree and turning off virtual pruning");
    else if (settings.pruning)
        report.pruning = QStringLiteral("Pruning tree and turning on virtual pruning");
    if (settings.test) {
        // A tree without a root counts 0 instances.
        const double total = tree.root ? tree.root->total : 0.0;
        report.nodes =
            QStringLiteral("Nodes: %1, Xtests: %2, Instances: %3")
                .arg(Number(tree.node_count), Text(FixedText(tree.expected_tests, 2, 3)), Text(FixedText(total, 1, 3)));
        // Accuracy is reported only when it is above -1.
        if (tree.accuracy > -1)
            report.accuracy = QStringLiteral("Accuracy (before update): %1 (%2)\n")
                                  .arg(Text(FixedText(tree.accuracy, 2, 3)),
                                       QString::fromUtf8(tree.mode_label ? tree.mode_label : ""));
    }
    report.dataSet = QStringLiteral("Data set... %1 loaded from %2").arg(Number(m_instanceCount), dataBasePath);
    report.dataFile = dataBasePath + QStringLiteral(".dat");
    report.trace = m_trace;
    if (Viewer()) Viewer()(report);
}
