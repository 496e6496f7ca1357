// The name of a document class or of a logical label, checked once where it enters and
// spelt from here wherever it goes out:
//   Stored()  as the user typed it: the database, the dialogs, the class's folder and files;
//   Atom()    lower-cased: every description, training and test file and the rules learnt
//             from them, so the recogniser answers in this spelling;
//   Markup()  every "_" a "-": XML element names, CSS classes and CLASS attributes.
// Two names are one name when their atoms are equal, since the learner cannot tell them
// apart: a name read back from an answer finds its stored name by its atom (Answered), one
// met in another spelling by its atom too (FoundIn). A new name is refused beside one that
// differs from it only in case or accents (TwinIn).
//
// Names enter as text three ways, and each way makes a value once: typed by a user or read
// from a file made elsewhere (From, checked), held by the user's store or a layout the
// program wrote (FromStore, taken as it is so that nothing stored is respelt or lost), or
// answered by the recogniser (Answered, found among the stored names by its atom). Past
// that point names travel as values.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class ClassLabelName {
public:
    // What a refusal calls the name: "A class name", "A label name", "A name".
    enum class Kind { Class, Label, Name };
    // The longest name: a class's folder and files carry it (behind it "NaxoTrain.dat" and a
    // save's temporary suffix, each letter up to two bytes, within a file name's 255 bytes).
    static constexpr qsizetype kMaxLength = 100;

    // Why the text cannot be a class or label name, "" when it can. A name is not empty, not
    // "ROOT" or "NULL", a Latin-1 letter first, then Latin-1 letters, digits, "-" and "_" (so
    // also a path part, a bare atom of the description language and an XML element name); at
    // most kMaxLength letters; and, up to case and accents, no word of the description and
    // rule languages (ReservedWords).
    static QString Refusal(const QString& text, Kind kind);
    static bool IsValid(const QString& text);
    // Nothing when the text is not a valid name.
    static std::optional<ClassLabelName> From(const QString& text);
    // The words the learner's and recogniser's files give a meaning of their own, lower-case:
    // clause and header keywords, the predicates written and derived, the values true,
    // false and null, the class "reject", the label "undefined" and the trees' root.
    static const QStringList& ReservedWords();
    // A name as the store or a stored layout holds it. It was checked when it was typed; one
    // stored before a rule refused it keeps its spelling.
    static ClassLabelName FromStore(const QString& stored);
    static QList<ClassLabelName> FromStore(const QStringList& stored);
    // The same for a text where "" stands for no name (an unclassified page's class).
    static std::optional<ClassLabelName> FromStoreIfAny(const QString& stored);
    // Back again: the stored spelling, "" for no name.
    static QString StoredIfAny(const std::optional<ClassLabelName>& name);
    static QStringList StoredOf(const QList<ClassLabelName>& names);
    // The stored name a recogniser's answer names: the answer is an atom exactly (a text
    // that is no atom names none), found among `names` by that atom; nothing when none.
    static std::optional<ClassLabelName> Answered(const QString& atom, const QList<ClassLabelName>& names);

    // The label of an unlabelled area, which every frame2 area starts with: "undefined".
    static const ClassLabelName& Undefined();
    // The class of a document no class was recognised for: "reject".
    static const ClassLabelName& Reject();
    // The root of the class and label trees as the stored rows spell it: "ROOT", which no
    // class or label may take.
    static const ClassLabelName& Root();

    const QString& Stored() const { return m_stored; }
    QString Atom() const { return m_stored.toLower(); }
    QString Markup() const { return QString(m_stored).replace(u'_', u'-'); }
    // "reject" (the class of an unclassified document) and "undefined" (the label of an
    // unlabelled block), in any case: never learnt, so no example ever has them.
    bool CanHaveExamples() const;
    bool IsUndefined() const;
    bool SameAs(const ClassLabelName& other) const { return Atom() == other.Atom(); }
    // The first of `names` that is this name to the learner, spelt otherwise: equal up to case
    // and accents ("Title" and "title", "Écrit" and "Ecrit"). Nothing when none; a name
    // spelt exactly as this one is no twin.
    std::optional<ClassLabelName> TwinIn(const QList<ClassLabelName>& names) const;
    // Why this name cannot stand beside its twin `other`: "The class "title" is the class
    // "Title" to the learner, ...".
    QString TwinRefusal(const ClassLabelName& other, Kind kind) const;
    // The same spelling.
    friend bool operator==(const ClassLabelName&, const ClassLabelName&) = default;

    // This name among `names` (as a layout may spell it in another case): the one stored in
    // this very spelling first, else the first of the same atom; nothing when none.
    std::optional<ClassLabelName> FoundIn(const QList<ClassLabelName>& names) const;

    // The page XML's own element names, which no class or label may take in markup.
    static const QStringList& PageElementNames();
    // Why this name cannot be a class: its markup spelling is one of the page's own
    // elements; "" when it can.
    QString ClassMarkupClash() const;
    // Why this name cannot be a label of `className`, whose other labels are `otherLabels`:
    // its markup spelling is one of the page's own elements, the class's element or another
    // label's; "" when it can.
    QString LabelMarkupClash(const ClassLabelName& className, const QList<ClassLabelName>& otherLabels) const;
    // The element name of this class in the page XML: its name, made distinct from the
    // page's own elements for a class stored before they were refused.
    QString ClassElement() const;
    // The markup spelling of each of a class's labels, in order: Markup(), made distinct
    // from the page's own elements, the class's element (when there is a class) and one
    // another where stored names clash (the first of two alike keeps its spelling, a later
    // one gains "-2", "-3", ...).
    static QStringList LabelElements(const std::optional<ClassLabelName>& className,
                                     const QList<ClassLabelName>& labels);

private:
    explicit ClassLabelName(QString stored) : m_stored(std::move(stored)) {}
    QString m_stored;
};
