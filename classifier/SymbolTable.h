// Interned strings of the decision-tree learner: one address per distinct text, so names
// and labels compare equal exactly when their addresses do. The table also writes and
// reads the symbol section of a tree file and maps strings to the file's slot numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CTreeOutStream;
class CTreeInStream;

class CSymbolTable {
public:
    static constexpr int kSlots = 10000;

    CSymbolTable();
    virtual ~CSymbolTable();
    CSymbolTable(const CSymbolTable&) = delete;
    CSymbolTable& operator=(const CSymbolTable&) = delete;

    void Initialize();
    // The interned copy of the text (a zero-terminated string that lives as long as the
    // table). Throws VeltraError when every slot is taken by other texts.
    const char* Symbol_Address(std::string_view text);

    void Write_Symbol_Table(CTreeOutStream& out) const;
    // Throws CTreeFileError on a short or damaged section; strings read before the fault
    // stay interned.
    void Read_Symbol_Table(CTreeInStream& in);
    // Writes the slot number of an interned string. Throws VeltraError for a string this
    // table never interned.
    void Write_Symbol_Reference(CTreeOutStream& out, const char* symbol) const;
    // The string named by the next reference, or null for a negative one. A reference
    // outside the section's index throws CTreeFileError.
    const char* Read_Symbol_Reference(CTreeInStream& in) const;
    void Release_Index_Table();
    void Release_Symbol_Table();

    // Slot a text hashes to, before probing.
    static int Hash(std::string_view text);
    // Slot holding the text, or -1 when it was never interned.
    int Slot_Of(std::string_view text) const;
    const char* Slot(int slot) const { return slot >= 0 && slot < kSlots ? m_slots[slot].get() : nullptr; }

private:
    int Probe(std::string_view text) const;

    std::vector<std::unique_ptr<char[]>> m_slots;
    std::vector<const char*> m_index;
    bool m_hasIndex = false;
};
