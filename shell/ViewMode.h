// The document's view modes: which view the main window shows and what it shows in it.
#pragma once

#include <QHashFunctions>

enum class ViewMode {
    Image = 1,                  // the page image
    Skew = 2,                   // the page with the skew region to measure on
    Layout = 3,                 // the layout alone
    LayoutOverImage = 4,        // the layout over the page image
    ImageInLayoutView = 5,      // the page image in the layout view, its toolbar hidden
    EditBasicBlocks = 6,        // the basic blocks over the page, to be edited
    CorrectGlobalAnalysis = 7,  // the layout view under the correction tool window
};

inline size_t qHash(ViewMode mode, size_t seed = 0)
{
    return ::qHash(static_cast<int>(mode), seed);
}
