// What the correction dialog and the layout view need of the document: its current layout
// and its correction entry points. The shell's document implements it.
#pragma once

#include <QString>

class CLayout;

class ICorrectionHost {
public:
    virtual ~ICorrectionHost() = default;

    // The current page's layout, or nullptr when the page has none.
    virtual CLayout* GetLayout() = 0;
    // Appends the operation to the current layout's operations, applies it with
    // re-analysis on the layout's page region, marks the layout modified and refreshes the
    // views. The caller has tested the operation.
    virtual void AddCorrection(const QString& operation) = 0;
    // Asks "Is the layout correct?" (Yes, No, Cancel) and ends the correction mode on Yes
    // (keeping the corrected layout) or No (putting back the page's stored layout).
    // The correction dialog calls it from its own button: end the dialog with deleteLater.
    virtual void EndCorrection() = 0;
    // Gives the keyboard back to the page after a tool-window button.
    virtual void ActivateMainWindow() = 0;
};
