/*
 * Reads and writes a user's class and label rows through RecordSet, building each filter from the
 * shared strings below, with values bound in the order of their question marks. Binding the text
 * "NULL" keeps out rows whose name column holds that text, and binding 0 keeps out label id 0.
 * Label links hold ids, so ListLabels joins the label table twice, once for the child and once
 * under the alias I1 for the parent, then hands the names to OrderLabels, which LoadHierarchy also
 * uses to order classes.
 */
#include "store/ClassLabelRecords.h"

#include "platform/LearningTask.h"

namespace {
const QString kNull = QStringLiteral("NULL");
const QString kClassRow = QStringLiteral("Utente=? AND NomeClasse=?");
// Bound as 0, login, class, name; the leading 0 keeps the row of id 0 out of every label match.
const QString kLabelRow = QStringLiteral("IDLabel<>? AND Utente=? AND Classe=? AND NomeLabel=?");
const QString kClassLabels = QStringLiteral("IDLabel<>? AND Utente=? AND Classe=? AND NomeLabel<>?");
const QString kUserClasses = QStringLiteral("UtenteSottoClasse = ? AND NomeSottoClasse <> ?");
}  // namespace

// ---- CClassesSet ----

CClassesSet::CClassesSet(const QSqlDatabase& db) : RecordSet(QStringLiteral("\"Classe\""), QStringLiteral("ROWKEY"), db)
{
}

void CClassesSet::AddClass(const QString& login, const ClassLabelName& className)
{
    Insert({QStringLiteral("UTENTE"), QStringLiteral("NOMECLASSE")}, {login, className.Stored()});
}

QString CClassesSet::GetUnderRules(const QString& login, const ClassLabelName& className)
{
    // The column read is the one the understanding task names, so the class row's rule column
    // follows that task's declaration.
    return ReadFirst(QLatin1String(LearningTask::Understanding().ruleColumn), kClassRow, {login, className.Stored()})
        .toString();
}

void CClassesSet::SetUnderRules(const QString& login, const ClassLabelName& className, const QString& text)
{
    UpdateFirst(QLatin1String(LearningTask::Understanding().ruleColumn) + QStringLiteral(" = ?"), {text}, kClassRow,
                {login, className.Stored()});
}

// ---- CGerarchiaClassiSet ----

CGerarchiaClassiSet::CGerarchiaClassiSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"Gerarchia di Classe\""), QStringLiteral("ROWKEY"), db)
{
}

void CGerarchiaClassiSet::AddClass(const QString& login, const ClassLabelName& className,
                                   const ClassLabelName& superclass)
{
    Insert({QStringLiteral("UTENTESOTTOCLASSE"), QStringLiteral("NOMESOTTOCLASSE"), QStringLiteral("NOMESUPERCLASSE")},
           {login, className.Stored(), superclass.Stored()});
}

void CGerarchiaClassiSet::DeleteClass(const QString& login, const ClassLabelName& className)
{
    DeleteFirst(QStringLiteral("UtenteSottoClasse=? AND NomeSottoClasse=?"), {login, className.Stored()});
}

void CGerarchiaClassiSet::ListClasses(QList<ClassLabelName>& superclasses, QList<ClassLabelName>& classes,
                                      const QString& login)
{
    // The superclass is selected first, so value(0) feeds the superclass list; binding "NULL"
    // drops rows whose class name is that text.
    QSqlQuery q = Read(QStringLiteral("NOMESUPERCLASSE, NOMESOTTOCLASSE"), kUserClasses, {login, kNull});
    while (q.next()) {
        superclasses.append(ClassLabelName::FromStore(q.value(0).toString()));
        classes.append(ClassLabelName::FromStore(q.value(1).toString()));
    }
}

QList<ClassLabelName> CGerarchiaClassiSet::ListClasses(const QString& login)
{
    QList<ClassLabelName> superclasses;
    QList<ClassLabelName> classes;
    ListClasses(superclasses, classes, login);
    return classes;
}

void CGerarchiaClassiSet::RenameUser(const QString& oldLogin, const QString& newLogin)
{
    UpdateEach(QStringLiteral("UTENTESOTTOCLASSE = ?"), {newLogin},
               QStringLiteral("UtenteSottoClasse=? AND NomeSottoClasse<>?"), {oldLogin, kNull});
}

// ---- CLabelSet ----

CLabelSet::CLabelSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"ComponenteLogica\""), QStringLiteral("IDLABEL"), db)
{
}

qint64 CLabelSet::AddLabel(const QString& login, const ClassLabelName& className, const ClassLabelName& label)
{
    return Insert({QStringLiteral("UTENTE"), QStringLiteral("CLASSE"), QStringLiteral("NOMELABEL")},
                  {login, className.Stored(), label.Stored()});
}

qint64 CLabelSet::GetLabelId(const QString& login, const ClassLabelName& className, const ClassLabelName& label)
{
    // The trailing -1 gives the -1 answer when no row matches.
    return ReadFirst(QStringLiteral("IDLABEL"), kLabelRow, {0, login, className.Stored(), label.Stored()}, -1)
        .toLongLong();
}

std::optional<ClassLabelName> CLabelSet::GetLabelName(qint64 labelId)
{
    return ClassLabelName::FromStoreIfAny(
        ReadFirst(QStringLiteral("NOMELABEL"), QStringLiteral("IDLabel=?"), {labelId}).toString());
}

QList<ClassLabelName> CLabelSet::GetLabelNames(const QString& login, const ClassLabelName& className)
{
    return ClassLabelName::FromStore(
        ReadTexts(QStringLiteral("NOMELABEL"), kClassLabels, {0, login, className.Stored(), kNull}));
}

void CLabelSet::DeleteLabel(const QString& login, const ClassLabelName& label, const ClassLabelName& className)
{
    // The delete and the count that follows run in one transaction, so the count sees this call's
    // delete and both deletes commit together.
    Db::Transaction transaction(Database());
    DeleteFirst(kLabelRow, {0, login, className.Stored(), label.Stored()});
    // When only the class's "ROOT" row remains it has nothing left to root. A lone row of
    // another name is a label nobody asked to delete, so it stays.
    if (Count(kClassLabels, {0, login, className.Stored(), kNull}) == 1)
        DeleteFirst(kLabelRow, {0, login, className.Stored(), ClassLabelName::Root().Stored()});
    transaction.Commit();
}

void CLabelSet::DeleteClassLabels(const QString& login, const ClassLabelName& className)
{
    DeleteEach(kClassLabels, {0, login, className.Stored(), kNull});
}

void CLabelSet::RenameUser(const QString& oldLogin, const QString& newLogin)
{
    // Rows whose class or label name is "NULL" keep the old login.
    UpdateEach(QStringLiteral("UTENTE = ?"), {newLogin},
               QStringLiteral("IDLabel<>? AND Utente=? AND Classe<>? AND NomeLabel<>?"), {0, oldLogin, kNull, kNull});
}

// ---- CGerarchiaLabelSet ----

CGerarchiaLabelSet::CGerarchiaLabelSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"GerarchiaComponenti\""), QStringLiteral("ROWKEY"), db)
{
}

void CGerarchiaLabelSet::AddLink(qint64 parentId, qint64 childId)
{
    // Values follow the column list, child first, so they arrive in the opposite order of the
    // parameters.
    Insert({QStringLiteral("IDLABELFIGLIA"), QStringLiteral("IDLABELPADRE")}, {childId, parentId});
}

// ---- CGerarchiaLabelJoinSet ----

CGerarchiaLabelJoinSet::CGerarchiaLabelJoinSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"ComponenteLogica\",\"GerarchiaComponenti\""),
                QStringLiteral("\"GerarchiaComponenti\".ROWKEY"), db)
{
}

void CGerarchiaLabelJoinSet::ListLabels(const QString& login, const ClassLabelName& className,
                                        QList<ClassLabelName>& parents, QList<ClassLabelName>& labels)
{
    const QString select = QStringLiteral("SELECT \"ComponenteLogica\".NOMELABEL, I1.NOMELABEL ") +
                           QStringLiteral("FROM \"ComponenteLogica\",\"GerarchiaComponenti\",\"ComponenteLogica\" I1");
    const QString filter =
        QStringLiteral(" \"ComponenteLogica\".IDLABEL = \"GerarchiaComponenti\".IDLABELFIGLIA AND ") +
        QStringLiteral(" I1.IDLABEL=\"GerarchiaComponenti\".IDLABELPADRE AND ") +
        QStringLiteral(" \"ComponenteLogica\".UTENTE=? AND \"ComponenteLogica\".CLASSE=?");
    // The filter narrows by the child row's user and class only; rows come in OrderKey order
    // before OrderLabels rearranges them.
    QSqlQuery q = JoinRead(select, filter, {login, className.Stored()}, OrderKey());
    while (q.next()) {
        // Column 0 is the child row's name and column 1 the parent's name from alias I1, which is
        // why labels and parents are filled in that pairing.
        labels.append(ClassLabelName::FromStore(q.value(0).toString()));
        parents.append(ClassLabelName::FromStore(q.value(1).toString()));
    }
    OrderLabels(parents, labels);
}

void CGerarchiaLabelJoinSet::OrderLabels(QList<ClassLabelName>& parents, QList<ClassLabelName>& labels)
{
    const qsizetype n = labels.size();
    const auto swap = [&](qsizetype a, qsizetype b) {
        parents.swapItemsAt(a, b);
        labels.swapItemsAt(a, b);
    };
    // Top labels first.
    qsizetype i = 0;
    for (qsizetype j = 1; j < n; ++j) {
        if (parents[j] != ClassLabelName::Root()) continue;
        while (parents[i] == ClassLabelName::Root() && i < j) ++i;
        swap(i, j);
    }
    // Every label after its parent, breadth first. Stops once every placed label has been
    // visited, so labels without a placed parent stay behind the placed ones.
    qsizetype j = i + 1;
    for (qsizetype c = 0; j < n && c < j; ++c) {
        const ClassLabelName parent = labels[c];
        for (qsizetype k = j; k < n; ++k) {
            if (parents[k] == parent) {
                swap(j, k);
                ++j;
            }
        }
    }
}
