#include "classifier/SymbolTable.h"

#include "classifier/TreeStream.h"
#include "platform/Errors.h"

#include <cstring>

namespace {
constexpr int kProbeStep = 19;
}

CSymbolTable::CSymbolTable()
{
    Initialize();
}

CSymbolTable::~CSymbolTable() = default;

void CSymbolTable::Initialize()
{
    slots_.clear();
    slots_.resize(kSlots);
}

int CSymbolTable::Hash(std::string_view text)
{
    int h = 0;
    for (char c : text) {
        h = (h * 217 + static_cast<signed char>(c)) % kSlots;
        if (h < 0) h += kSlots;
    }
    return h;
}

// Slot of the text itself, or of the empty slot where it would go; -1 when the table is
// full of other texts.
int CSymbolTable::Probe(std::string_view text) const
{
    if (slots_.empty()) return -1;
    int h = Hash(text);
    for (int tries = 0; tries < kSlots; ++tries) {
        const char* s = slots_[h].get();
        if (!s || (std::strlen(s) == text.size() && std::memcmp(s, text.data(), text.size()) == 0)) return h;
        h = (h + kProbeStep) % kSlots;
    }
    return -1;
}

const char* CSymbolTable::Symbol_Address(std::string_view text)
{
    int h = Probe(text);
    if (h < 0) throw VeltraError(QStringLiteral("Error in Symbol_Address(), the symbol table is full"));
    if (!slots_[h]) {
        auto copy = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(copy.get(), text.data(), text.size());
        copy[text.size()] = '\0';
        slots_[h] = std::move(copy);
    }
    return slots_[h].get();
}

int CSymbolTable::Slot_Of(std::string_view text) const
{
    int h = Probe(text);
    return h >= 0 && slots_[h] ? h : -1;
}

void CSymbolTable::Write_Symbol_Table(CTreeOutStream& out) const
{
    out.Int16(kSlots);
    for (int i = 0; i < kSlots; ++i) {
        if (!slots_[i]) continue;
        out.Int16(static_cast<int16_t>(i));
        out.String(slots_[i].get());
    }
    out.Int16(kSlots);
}

void CSymbolTable::Read_Symbol_Table(CTreeInStream& in)
{
    int n = in.Int16();
    if (n < 0) throw CTreeFileError("negative symbol count");
    index_.assign(static_cast<size_t>(n), nullptr);
    hasIndex_ = true;
    for (int slot = in.Int16(); slot < n; slot = in.Int16()) {
        if (slot < 0) throw CTreeFileError("negative symbol slot");
        index_[static_cast<size_t>(slot)] = Symbol_Address(in.String());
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
    if (!hasIndex_ || r >= static_cast<int>(index_.size())) throw CTreeFileError("reference beyond the symbol section");
    return index_[static_cast<size_t>(r)];
}

void CSymbolTable::Release_Index_Table()
{
    index_.clear();
    index_.shrink_to_fit();
    hasIndex_ = false;
}

void CSymbolTable::Release_Symbol_Table()
{
    Release_Index_Table();
    slots_.clear();
}
