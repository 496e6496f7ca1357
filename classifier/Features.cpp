/*
 * Fills a CFeatures from a block's rectangle, pixel counts and textural values, and derives the
 * ratio features from them. It also reads the features by learner index and writes them as one
 * comma-separated description line ending in the type and a period.
 */
#include "classifier/Features.h"

#include "classifier/NumberText.h"
#include "layout/model/Block.h"

// Order matters: area and eccentricity need height and length first, and the black ratio and mean
// run need the black count, area and transitions set before them. Example: a 10 by 40 rectangle
// with 100 black pixels and 9 transitions gives area 400, eccentricity 4.0, black ratio 0.25 and
// mean run 10.0.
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
    // Indices outside 1 to 11 read as 0 rather than failing.
    default: return 0.0;
    }
}

std::string CFeatures::DescriptionLine() const
{
    std::string line;
    AppendDescriptionLine(line);
    return line;
}

void CFeatures::AppendDescriptionLine(std::string& text) const
{
    const auto integer = [&](int v) {
        char buf[16];
        // std::to_chars ignores the locale and writes no terminator; 16 bytes hold any int of up
        // to 11 characters.
        text.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    };
    const auto real = [&](double v) { AppendFixedText(text, v, 6); };
    integer(m_height), text += ',';
    integer(m_length), text += ',';
    integer(m_area), text += ',';
    real(m_eccen), text += ',';
    real(m_pBlack), text += ',';
    real(m_meanTr), text += ',';
    integer(m_blackPix), text += ',';
    integer(m_wbTrans), text += ',';
    real(m_f1), text += ',';
    real(m_f2), text += ',';
    real(m_f3), text += ',';
    integer(m_class), text += ".\n";
}
