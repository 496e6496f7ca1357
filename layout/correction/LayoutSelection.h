// The layout view's selection state that the correction dialog reads and sets. The shell's
// layout view implements it.
#pragma once

#include <QString>

class ILayoutSelection {
public:
    virtual ~ILayoutSelection() = default;

    // Set when the user picks a region with the mouse; the dialog clears it after a button.
    virtual int GetSelectionActive() const = 0;
    virtual void SetSelectionActive(int active) = 0;
    // The kind of region shown, and so of the selected one (RegionKind: 0, 1 or 2).
    virtual int GetRegionKind() const = 0;
    // The selected region's name (a region name, "_left_top_right_bottom").
    virtual QString GetSelectedName() const = 0;
    // In group mode the view's next double-click on a region makes a group operation with
    // the first region of the group (its position in the region list and its number).
    virtual int GetGroupMode() const = 0;
    virtual void SetGroupMode(int groupMode) = 0;
    virtual int GetGroupFirstPosition() const = 0;
    virtual int GetGroupFirstNumber() const = 0;
    // Repaints the view, which removes the selection mark.
    virtual void Repaint() = 0;
};
