// The document's OCR commands: Show Label, OCR, Set Up OCR, and the reading of one block that
// the layout view asks for. They own the document's OCR driver, so the engine is loaded when
// the document is made and let go when it goes; every problem the driver hands back is shown
// here.
#pragma once

#include <functional>
#include <memory>

class CCommandTable;
class CDocumentUser;
class CDocumentWindowLink;
class COcrDriver;
class CPageState;
class IDocumentEvents;

class COcrCommands {
public:
    // `layoutViewLevel` answers the level the layout view shows.
    COcrCommands(CPageState& page, const CDocumentUser& user, IDocumentEvents& events, CDocumentWindowLink& window,
                 std::function<int()> layoutViewLevel);
    ~COcrCommands();
    COcrCommands(const COcrCommands&) = delete;
    COcrCommands& operator=(const COcrCommands&) = delete;

    // Show Label, OCR and Set Up OCR, with their rules.
    void Register(CCommandTable& table);

    void OnShowLabel();
    // Show Label is enabled only on a page whose first frame2 area carries a label, while the
    // layout view shows frame2 (level 4); it is checked while labels are shown. Neither asks
    // anything: they only set the command's state.
    bool IsShowLabelEnabled() const;
    bool IsShowLabelChecked() const;

    // Reads the enabled labelled areas of the page once the setup dialog is accepted, and
    // says how many were read. Enabled on a page with a labelled frame2 area, however the
    // labels came (Understand, by hand, the stored layout).
    void OnOcr();
    bool IsOcrEnabled() const;
    void OnSetUpOcr() { RunOcrSetup(); }
    // The OCR Setup dialog with every label of the layout: 1 after OK (labels and executable
    // taken over), 0 after Cancel.
    int RunOcrSetup();
    // Reads one block of the current layout whatever its labels.
    void OcrBlock(int level, int index);

    COcrDriver& Driver() { return *m_driver; }

private:
    void ShowDriverProblems();

    void SetLayoutModified();

    CPageState& m_page;
    const CDocumentUser& m_user;
    IDocumentEvents& m_events;
    CDocumentWindowLink& m_window;
    std::function<int()> m_layoutViewLevel;
    std::unique_ptr<COcrDriver> m_driver;
};
