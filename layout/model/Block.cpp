/*
 * Builds and copies blocks, merges labels, and tests blocks for segmentation validity and for
 * strict overlap with another block.
 */
#include "layout/model/Block.h"

#include <utility>

CBlock::CBlock(int number, int left, int top, int right, int bottom, int type)
    : m_rect(left, top, right, bottom),
      m_type(type),
      m_number(number)
{
}

CBlock::CBlock(const CBlock& other)
    : m_rect(other.m_rect),
      m_type(other.m_type),
      m_number(other.m_number),
      m_labels{other.GetLabel()},
      m_text(other.m_text)
{
}

// Like the copy constructor, but what a copy does not carry (sub-blocks, further labels,
// counters, features) stays as it was in this block.
CBlock& CBlock::operator=(const CBlock& other)
{
    QStringList labels{other.GetLabel()};
    m_rect = other.m_rect;
    m_type = other.m_type;
    m_number = other.m_number;
    m_text = other.m_text;
    m_labels = std::move(labels);
    return *this;
}

void CBlock::MergeLabel(const QString& label)
{
    // An "undefined" first label is dropped together with every label after it: ["undefined", "a"]
    // merged with "b" gives ["b"]. Otherwise the match is case-sensitive.
    if (!m_labels.isEmpty() && m_labels.first() == kUndefinedLabel) {
        m_labels = QStringList{label};
    } else if (!m_labels.contains(label, Qt::CaseSensitive)) {
        m_labels.append(label);
    }
}

bool CBlock::IsValid() const
{
    // This bound also keeps the divisor positive. A 40 by 40 block (area 1600) with 100 black
    // pixels gives 16 and is valid; with 80 it gives 20 and is not.
    if (m_blackPix <= kMostSpeckPixels) return false;
    // The product is formed in 64 bits, so large rectangles do not overflow int.
    const long long area = static_cast<long long>(m_rect.bottom - m_rect.top) * (m_rect.right - m_rect.left);
    return area / m_blackPix < 20;
}

int CBlock::OverlapsHorizontally(const CBlock* other) const
{
    if (!other) return 0;
    // Touching edges give 0: a right edge of 50 against a left edge of 50 does not overlap.
    return m_rect.left < other->m_rect.right && other->m_rect.left < m_rect.right ? 1 : 0;
}

int CBlock::OverlapsVertically(const CBlock* other) const
{
    if (!other) return 0;
    return m_rect.top < other->m_rect.bottom && other->m_rect.top < m_rect.bottom ? 1 : 0;
}

void CBlock::Swap(CBlock& other)
{
    std::swap(m_rect, other.m_rect);
    std::swap(m_text, other.m_text);
    std::swap(m_labels, other.m_labels);
    std::swap(m_number, other.m_number);
    std::swap(m_type, other.m_type);
}
