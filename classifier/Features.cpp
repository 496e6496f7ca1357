#include "classifier/Features.h"

#include "classifier/NumberText.h"
#include "layout/Block.h"

void CFeatures::SetFromBlock(const CBlock& block)
{
    const Rect rect = block.GetRect();
    SetHeight(rect);
    SetLength(rect);
    ComputeArea();
    ComputeEccen();
    SetBlackPix(block.GetBlackPix());
    SetWBTrans(block.GetWBTrans());
    ComputePBlack();
    ComputeMeanTr();
    SetF1(block.GetF1());
    SetF2(block.GetF2());
    SetF3(block.GetF3());
    SetClass(block.GetType());
}

void CFeatures::ComputeEccen()
{
    m_eccen = m_height != 0 ? static_cast<double>(m_length) / static_cast<double>(m_height) : 0.0;
}

void CFeatures::ComputePBlack()
{
    m_pBlack = m_area != 0 ? static_cast<double>(m_blackPix) / static_cast<double>(m_area) : 0.0;
}

double CFeatures::GetVariable(int variable) const
{
    switch (variable) {
    case 1: return m_height;
    case 2: return m_length;
    case 3: return m_area;
    case 4: return m_eccen;
    case 5: return m_pBlack;
    case 6: return m_meanTr;
    case 7: return m_blackPix;
    case 8: return m_wbTrans;
    case 9: return m_f1;
    case 10: return m_f2;
    case 11: return m_f3;
    default: return 0.0;
    }
}

std::string CFeatures::DescriptionLine() const
{
    std::string line;
    auto integer = [&](int v) { line += std::to_string(v); };
    auto real = [&](double v) { line += FixedText(v, 6); };
    integer(m_height), line += ',';
    integer(m_length), line += ',';
    integer(m_area), line += ',';
    real(m_eccen), line += ',';
    real(m_pBlack), line += ',';
    real(m_meanTr), line += ',';
    integer(m_blackPix), line += ',';
    integer(m_wbTrans), line += ',';
    real(m_f1), line += ',';
    real(m_f2), line += ',';
    real(m_f3), line += ',';
    integer(m_class), line += ".\n";
    return line;
}
