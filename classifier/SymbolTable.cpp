/*
 * Interns strings into a fixed ring of kSlots owned buffers with open addressing, so each distinct
 * text gets one stable address. Write_Symbol_Table saves the occupied slots as (slot, text) pairs;
 * Read_Symbol_Table interns each text and records its address under the file's slot number in an
 * index. Read_Symbol_Reference resolves slot numbers through that index, so it needs
 * Read_Symbol_Table to have run first.
 */
#include "classifier/SymbolTable.h"

#include "classifier/TreeStream.h"
#include "platform/Errors.h"

#include <cstring>

namespace {
// 19 and 10000 share no factor, so probing visits every slot once before giving up.
constexpr int kProbeStep = 19;
}

CSymbolTable::CSymbolTable()
{
    Initialize();
}

CSymbolTable::~CSymbolTable() = default;

void CSymbolTable::Initialize()
{
    m_slots.clear();
    m_slots.resize(kSlots);
}

int CSymbolTable::Hash(std::string_view text)
{
    int h = 0;
    for (char c : text) {
        h = (h * 217 + static_cast<signed char>(c)) % kSlots;
        // A negative char can leave a negative remainder; this keeps h within 0..kSlots-1. For
        // example, "a" hashes to 97.
        if (h < 0) h += kSlots;
    }
    return h;
}

// Slot of the text itself, or of the empty slot where it would go; -1 when the table is
// full of other texts.
int CSymbolTable::Probe(std::string_view text) const
{
    if (m_slots.empty()) return -1;
    int h = Hash(text);
    for (int tries = 0; tries < kSlots; ++tries) {
        const char* s = m_slots[h].get();
        // Slots are never freed one at a time, so an empty slot ends the chain and the text is
        // absent.
        if (!s || (std::strlen(s) == text.size() && std::memcmp(s, text.data(), text.size()) == 0)) return h;
        h = (h + kProbeStep) % kSlots;
    }
    return -1;
}

const char* CSymbolTable::Symbol_Address(std::string_view text)
{
    int h = Probe(text);
    if (h < 0) throw VeltraError(QStringLiteral("Error in Symbol_Address(), the symbol table is full"));
    if (!m_slots[h]) {
        auto copy = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(copy.get(), text.data(), text.size());
        copy[text.size()] = '\0';
        m_slots[h] = std::move(copy);
    }
    return m_slots[h].get();
}

int CSymbolTable::Slot_Of(std::string_view text) const
{
    int h = Probe(text);
    return h >= 0 && m_slots[h] ? h : -1;
}

void CSymbolTable::Write_Symbol_Table(CTreeOutStream& out) const
{
    out.Int16(kSlots);
    for (int i = 0; i < kSlots; ++i) {
        if (!m_slots[i]) continue;
        out.Int16(static_cast<int16_t>(i));
        out.String(m_slots[i].get());
    }
    // The reader stops at the first slot number not below the leading count, so this repeated
    // kSlots ends the section.
    out.Int16(kSlots);
}

void CSymbolTable::Read_Symbol_Table(CTreeInStream& in)
{
    int n = in.Int16();
    if (n < 0) throw CTreeFileError("negative symbol count");
    m_index.assign(static_cast<size_t>(n), nullptr);
    m_hasIndex = true;
    // The file's slot and the local slot can differ, so addresses are stored by file slot.
    for (int slot = in.Int16(); slot < n; slot = in.Int16()) {
        if (slot < 0) throw CTreeFileError("negative symbol slot");
        m_index[static_cast<size_t>(slot)] = Symbol_Address(in.String());
    }
}

void CSymbolTable::Write_Symbol_Reference(CTreeOutStream& out, const char* symbol) const
{
    int h = symbol ? Slot_Of(symbol) : -1;
    if (h < 0) throw VeltraError(QStringLiteral("Error in Write_Symbol_Reference(), symbol not in the table"));
    out.Int16(static_cast<int16_t>(h));
}

const char* CSymbolTable::Read_Symbol_Reference(CTreeInStream& in) const
{
    int r = in.Int16();
    if (r < 0) return nullptr;
    if (!m_hasIndex || r >= static_cast<int>(m_index.size()))
        throw CTreeFileError("reference beyond the symbol section");
    return m_index[static_cast<size_t>(r)];
}

void CSymbolTable::Release_Index_Table()
{
    m_index.clear();
    m_index.shrink_to_fit();
    m_hasIndex = false;
}

void CSymbolTable::Release_Symbol_Table()
{
    Release_Index_Table();
    // With no slots left, Probe returns -1 and Symbol_Address throws until Initialize runs.
    m_slots.clear();
}
