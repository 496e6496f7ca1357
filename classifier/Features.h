// The eleven numeric features of one basic block as the block classifier sees it, and the
// block's physical type. The learner, the block description file and the Document
// Description dialog all use the same order: height, length, area, eccentricity, black
// ratio, mean black run, black pixels, transitions, F1, F2, F3, then the type.
#pragma once

#include "platform/Rect.h"

#include <string>

class CBlock;

class CFeatures {
public:
    static constexpr int kCount = 11;

    CFeatures() = default;
    virtual ~CFeatures() = default;

    static const char* GetRuntimeClassName() { return "CFeatures"; }

    // Rectangle, counts, type and textural features of the block, derived values included.
    void SetFromBlock(const CBlock& block);

    void SetHeight(Rect rect) { m_height = rect.bottom - rect.top; }
    void SetLength(Rect rect) { m_length = rect.right - rect.left; }
    void ComputeArea() { m_area = m_height * m_length; }
    // Length / height; 0 for a block of zero height, where the ratio has no value.
    void ComputeEccen();
    void SetBlackPix(int v) { m_blackPix = v; }
    void SetWBTrans(int v) { m_wbTrans = v; }
    // Black pixels / area; 0 for a block of zero area.
    void ComputePBlack();
    void ComputeMeanTr() { m_meanTr = static_cast<double>(m_blackPix) / (static_cast<double>(m_wbTrans) + 1.0); }
    void SetF1(float v) { m_f1 = v; }
    void SetF2(float v) { m_f2 = v; }
    void SetF3(float v) { m_f3 = v; }
    void SetClass(int v) { m_class = v; }

    int GetHeight() const { return m_height; }
    int GetLength() const { return m_length; }
    int GetArea() const { return m_area; }
    double GetEccen() const { return m_eccen; }
    double GetPBlack() const { return m_pBlack; }
    double GetMeanTr() const { return m_meanTr; }
    int GetBlackPix() const { return m_blackPix; }
    int GetWBTrans() const { return m_wbTrans; }
    int GetClass() const { return m_class; }
    float GetF1() const { return m_f1; }
    float GetF2() const { return m_f2; }
    float GetF3() const { return m_f3; }

    // Feature `variable` (1 to 11) in the learner's order.
    double GetVariable(int variable) const;
    // The block description line "%d,%d,%d,%f,%f,%f,%d,%d,%f,%f,%f,%d.\n", C locale.
    std::string DescriptionLine() const;
    void AppendDescriptionLine(std::string& text) const;

private:
    int m_height = 0;
    int m_length = 0;
    int m_area = 0;
    double m_eccen = 0.0;
    double m_pBlack = 0.0;
    double m_meanTr = 0.0;
    int m_blackPix = 0;
    int m_wbTrans = 0;
    int m_class = 0;
    float m_f1 = 0.0f;
    float m_f2 = 0.0f;
    float m_f3 = 0.0f;
};
