// The skew commands: Evaluate Skew with its report, Skew Info, the skew view's Evaluate
// Region and System Default, and Rotate, which turns the page by the angle the user confirms
// and measures its spread factor again.
#pragma once

class CCommandTable;
class CDocumentWindowLink;
class CPageState;
class IDocumentEvents;
class IDocumentFile;

class CSkewCommands {
public:
    CSkewCommands(CPageState& page, IDocumentFile& file, IDocumentEvents& events, CDocumentWindowLink& window);

    // Evaluate Skew, Rotate, Skew Info, Accept Values, System Default and Document's columns
    // (the skew view's Evaluate Region), with their rules.
    void Register(CCommandTable& table);

    void OnEvaluateSkew();
    void OnSkewInfo();
    // The skew measured again on the rows the user chose in the skew view.
    void OnEvaluateRegion();
    void OnSystemDefault();
    void OnRotate();
    // The skew view's values are taken: back to the image.
    void OnAcceptValues();

private:
    CPageState& m_page;
    IDocumentFile& m_file;
    IDocumentEvents& m_events;
    CDocumentWindowLink& m_window;
};
