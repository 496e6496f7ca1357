// The small tool window of the Correct Global Analysis mode: the user selects a column or
// section in the layout view, then splits it vertically or horizontally, or starts a group
// that the view's next double-click completes, and leaves the mode with Exit.
//
// It works on the layout view's selection state and on the document only through their
// narrow interfaces. Exit (and Escape, and the close box) hands over to the document's
// EndCorrection, which may destroy this window: it must do so with deleteLater, since it
// is called from the window's own handler.
#pragma once

#include <QDialog>
#include <QString>

class ICorrectionHost;
class QLabel;
class ILayoutSelection;

class CCorrectGlobalAnalysisDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 187;
    static constexpr int kVerticalSplit = 1110;
    static constexpr int kHorizontalSplit = 1068;
    static constexpr int kGroup = 1069;
    static constexpr int kExit = 2;
    // The line that says how areas are chosen.
    static constexpr char kIdGuide[] = "CorrectGlobalAnalysisGuide";
    inline static const QString kGuideText = QStringLiteral(
        "Double-click a column or a section to select it, then Split it, or Group it with the next one you "
        "double-click.");

    // A window of its own, owned by nobody: the document creates and ends it.
    CCorrectGlobalAnalysisDlg();
    ~CCorrectGlobalAnalysisDlg() override = default;

    // Keeps the view and the document (neither owned) and shows the window at its place.
    virtual bool Create(ILayoutSelection* view, ICorrectionHost* host);

public slots:
    void OnVerticalSplit() { Split(true); }
    void OnHorizontalSplit() { Split(false); }
    void OnGroup();
    void OnCancel();

public:
    // Enter does nothing; Escape and the close box are Exit.
    void accept() override {}
    void reject() override { OnCancel(); }

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    // An area is selected; else the user is told how to select one.
    bool Selected();

    void Split(bool vertical);
    void ActivateMainWindow();

    ILayoutSelection* m_view = nullptr;
    QLabel* m_guide = nullptr;
    ICorrectionHost* m_host = nullptr;
};
