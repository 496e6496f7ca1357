// The skew commands: Evaluate Skew with its report, Skew Info, the skew view's Evaluate
// Region and System Default, and Rotate, which turns the page by the angle the user confirms
// and measures its spread factor again.
#pragma once

class CPageState;
class CVeltraManager;

class CSkewCommands {
public:
    explicit CSkewCommands(CVeltraManager& document);

    void OnEvaluateSkew();
    void OnSkewInfo();
    // The skew measured again on the rows the user chose in the skew view.
    void OnEvaluateRegion();
    void OnSystemDefault();
    void OnRotate();

private:
    CVeltraManager& m_document;
    CPageState& m_page;  // the document's
};
