// The description language the learner and the recogniser read: the fixed texts of file
// headers and the pieces every object term is made of. docs/description-language.md is the
// reference; the page writers (PageDescription.h) and the area writers (AreaDescription.h)
// build their files from these pieces only.
//
// Texts are built with "\n" line ends; ToDiskBytes turns them into the bytes on disk
// (UTF-8, every line end CR LF).
#pragma once

#include "platform/ClassLabelName.h"
#include "relational/language/DescriptionLanguage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DescriptionTexts {

// ---- Words shared with the commands ------------------------------------------------
inline const QString kModeRecog = QStringLiteral("Recog");
inline const QString kModeTesting = QStringLiteral("Testing");

// ---- Header texts ------------------------------------------------------------------
// The four page-position clauses of understanding files and of every page training file.
QString PageBackgroundClauses();
// Predicate descriptors of page training files (classification adds the image size).
QString UnderstandingDescriptors();
QString ClassificationDescriptors();
QString PageDescriptor();  // understanding training files only
QString PageLearnerParameters();
// Files of correct global analysis.
QString CorrectGlobalDescriptors();
QString CorrectGlobalLearnerParameters();
// One descriptor line: "descriptor(" + the declared fact + "," + range + "," + flag + ").\n",
// the range nominal or real(low,high).
QString DescriptorLine(const Description::Literal& declared, const Description::Term& range, int flag);

// ---- Pieces ------------------------------------------------------------------------
// The concepts of correct global analysis: group(_,_)=.true, split(_)=.vertical and
// split(_)=.horizontal.
Description::Literal GroupConcept();
Description::Literal SplitConcept(bool vertical);
// The concept list of the correct-global files, all three concepts, with its blank line.
QString CorrectGlobalConceptList();
// The concept list of the page files' header start, with its two blank lines.
QString PageConceptList(const std::vector<Description::Literal>& items);
// The object clause (Description::ObjectClauseText) and the blank line after it.
QString ObjectTerm(const QString& name, const QString& targets, const QString& description);
// The two lines of RecogInput.dat: each path quoted, with slashes, ending "'.\n".
QString RecogInputText(const QString& rulePath, const QString& objectPath);

// ---- What an atom can carry --------------------------------------------------------
// A name written as a bare atom (a class, a label): what ClassLabelName::IsValid accepts.
bool CanBeBareAtom(const QString& name);
// A text written between single quotes (object names, the paths of RecogInput.dat): no
// quote and no control character (so no line end).
bool CanBeQuoted(const QString& text);
// The messages of names refused at write time.
QString BareAtomRefused(const QString& name);
// The message of a name stored beside another the learner cannot tell it from.
QString TwinsRefused(const ClassLabelName& name, const ClassLabelName& twin);
QString QuotedRefused(const QString& text);

// UTF-8 with every "\n" written as CR LF.
QByteArray ToDiskBytes(const QString& text);
// The lines of a file's bytes, their CR LF or LF ends removed; no entry after a final
// line end.
QStringList DiskLines(const QByteArray& bytes);

}  // namespace DescriptionTexts
