// The name of a document class or of a logical label, checked once where it enters and
// spelt from here wherever it goes out:
//   Stored()  as the user typed it: the database, the dialogs, the class's folder and files;
//   Atom()    lower-cased: every description, training and test file and the rules learnt
//             from them, so the recogniser answers in this spelling;
//   Markup()  every "_" a "-": XML element names, CSS classes and CLASS attributes.
// Two names are one name when their atoms are equal, since the learner cannot tell them
// apart: a name read back from an answer finds its stored name by its atom (StoredOfAtom),
// one met in another spelling by its atom too (FindByAtom).
//
// Lists of names travel as the store's texts; the static spellings serve them, so every
// module writes a name through this one class.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class ClassLabelName {
public:
    // A class or label name: not empty, not "ROOT" or "NULL", a Latin-1 letter first, then
    // Latin-1 letters, digits, "-" and "_" (so also a path part, a bare atom of the
    // description language and an XML element name).
    static bool IsValid(const QString& text);
    // Nothing when the text is not a valid name.
    static std::optional<ClassLabelName> From(const QString& text);

    const QString& Stored() const { return m_stored; }
    QString Atom() const { return AtomOf(m_stored); }
    QString Markup() const { return MarkupOf(m_stored); }
    // "reject" (the class of an unclassified document) and "undefined" (the label of an
    // unlabelled block), in any case: never learnt, so no example ever has them.
    bool CanHaveExamples() const { return CanHaveExamples(m_stored); }
    bool SameAs(const ClassLabelName& other) const { return Atom() == other.Atom(); }

    static QString AtomOf(const QString& stored) { return stored.toLower(); }
    static QString MarkupOf(QString stored) { return stored.replace(u'_', u'-'); }
    static bool IsUndefined(const QString& stored);
    static bool CanHaveExamples(const QString& stored);
    // The first of `storedNames` that `name` (the same name in any case, as a layout may
    // spell it) names, as stored; "" when none.
    static QString FindByAtom(const QString& name, const QStringList& storedNames);
    // The stored name whose atom is `atom` exactly (as the recogniser answers it; a text that
    // is no atom names none), the name stored in that very spelling first; "" when none.
    static QString StoredOfAtom(const QString& atom, const QStringList& storedNames);

    // The page XML's own element names, which no class or label may take in markup.
    static const QStringList& PageElementNames();
    // Why `name` cannot be a class (`className` empty) or a label of the class `className`
    // whose other labels are `otherLabels`: its markup spelling is one of the page's own
    // elements, the class's element or another label's; "" when it can.
    static QString MarkupClash(const QString& name, const QString& className, const QStringList& otherLabels);
    // The element name of a class in the page XML: its name, made distinct from the page's
    // own elements for a class stored before they were refused.
    static QString ClassElement(const QString& className);
    // The markup spelling of each of a class's labels, in order: Markup(), made distinct
    // from the page's own elements, the class's element and one another where stored names
    // clash (the first of two alike keeps its spelling, a later one gains "-2", "-3", ...).
    static QStringList LabelElements(const QString& className, const QStringList& labels);

private:
    explicit ClassLabelName(QString stored) : m_stored(std::move(stored)) {}
    QString m_stored;
};
