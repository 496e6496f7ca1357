// The conditions the command families' rules share.
#pragma once

#include "shell/DocumentEvents.h"
#include "shell/PageState.h"

#include <QKeySequence>
#include <QString>

namespace CommandRules {

inline bool HasImage(const CPageState& page)
{
    return page.Image() != nullptr;
}

inline bool HasLayout(const CPageState& page)
{
    return page.Layout() != nullptr;
}

inline bool Correcting(const IDocumentEvents& events)
{
    return events.GetViewMode() == ViewMode::CorrectGlobalAnalysis;
}

// Work on the page image: there is one, and neither the skew view, the editing of the basic
// blocks nor the correction of the layout is under way.
inline bool PageWork(const CPageState& page, const IDocumentEvents& events)
{
    const ViewMode mode = events.GetViewMode();
    return HasImage(page) && mode != ViewMode::Skew && mode != ViewMode::EditBasicBlocks &&
           mode != ViewMode::CorrectGlobalAnalysis;
}

inline QKeySequence Keys(const char* text)
{
    return QKeySequence(QString::fromLatin1(text));
}

}  // namespace CommandRules
