// The description of a page's sections and columns for correct global analysis: one object
// per layout state whose targets are the candidate split and group operations. Two
// vocabularies: the recognition one (type, width, on_top, ... and the page image facts),
// read by the recogniser and the test files, and the training one, whose predicate names
// carry the kind of area (width_s, c_on_top_c, ...) and which has no type and no image
// facts. Pure text building; the callers write the files.
//
// Area names: "s" (section) or "c" (column) + the region name "_left_top_right_bottom".
#pragma once

#include "relational/WriteResult.h"

#include <QString>
#include <QStringList>

class CLayout;

namespace AreaDescription {

enum class Vocabulary {
    Recognition,
    Training
};

// The description list of the layout's areas, one fact per line. Recognition ends with the
// five page image facts; training ends with its last area fact (an empty list when the
// layout has no area).
QString DescriptionList(const CLayout& layout, Vocabulary vocabulary);

// The target list of a recognition run: every candidate with the value "null".
QString UnknownTargets(const CLayout& layout);
// The target list of a test or training object: each operation of the list (in the text
// form of correction operations, "group(a,b) =. true", "split(a) =. vertical") as a true
// target, then every other group candidate as false and every area no operation names as
// "nosplit". Items are separated by "," and none dangles.
QString KnownTargets(const CLayout& layout, const QStringList& operations);

// Refuses an operation text that is no split or group of the text form.
WriteResult CheckOperations(const QStringList& operations);

}  // namespace AreaDescription
