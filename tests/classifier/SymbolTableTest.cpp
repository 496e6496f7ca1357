/*
 * Tests the symbol table. Equal texts get one address. Hashes fall in 0 to 9999, and colliding
 * texts probe 19 slots on, wrapping past the end. Writing a table gives a fixed byte layout, and
 * reading it back reuses addresses the reader already holds and maps the file's slot numbers to
 * addresses. Damaged sections, references past a section's size and a full table all throw.
 */
#include "classifier/SymbolTable.h"
#include "classifier/TreeStream.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A short text hashing to the wanted slot.
std::string Text_For_Slot(int slot, const std::string& avoid = {})
{
    // Tries three lowercase letters, then those letters with an uppercase letter added. It returns
    // the first text hashing to slot that is not avoid, or an empty text if none does.
    for (int a = 0; a < 128 * 128 * 128; ++a) {
        std::string s{char('a' + a % 26), char('a' + (a / 26) % 26), char('a' + (a / 676) % 26)};
        if (a >= 26 * 26 * 26) s += char('A' + a % 7);
        if (s != avoid && CSymbolTable::Hash(s) == slot) return s;
    }
    return {};
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    // Each int is cast to char, so 0xFF gives the byte of all ones.
    for (int v : values) b.append(static_cast<char>(v));
    return b;
}

}  // namespace

TEST(SymbolTable, InterningGivesOneAddressPerText)
{
    CSymbolTable table;
    const char* a = table.Symbol_Address("Height");
    EXPECT_EQ(a, table.Symbol_Address(std::string("Height")));
    EXPECT_NE(a, table.Symbol_Address("Length"));
    EXPECT_STREQ(a, "Height");
    EXPECT_EQ(CSymbolTable::Hash(""), 0);
    EXPECT_EQ(table.Slot_Of(table.Symbol_Address("")), 0);
    // Bytes above 0x7F must still hash inside the table's range.
    const int high = CSymbolTable::Hash("\xE8\xFF\x80");
    EXPECT_GE(high, 0);
    EXPECT_LT(high, 10000);
}

TEST(SymbolTable, CollisionsProbeNineteenSlotsOnWrappingPastTheEnd)
{
    CSymbolTable table;
    std::string first = Text_For_Slot(9990);
    std::string second = Text_For_Slot(9990, first);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    table.Symbol_Address(first);
    table.Symbol_Address(second);
    EXPECT_EQ(table.Slot_Of(first), 9990);
    // The second text starts at slot 9990, which is taken, and probes 19 on: 9990 + 19 = 10009,
    // which wraps to 9.
    EXPECT_EQ(table.Slot_Of(second), (9990 + 19) % 10000);
}

TEST(SymbolTable, SectionBytesAndReferences)
{
    CSymbolTable table;
    std::string at5 = Text_For_Slot(5), at9998 = Text_For_Slot(9998);
    table.Symbol_Address(at9998);
    table.Symbol_Address(at5);
    CTreeOutStream out;
    table.Write_Symbol_Table(out);
    // The layout is a little-endian 16-bit size, 10000 (0x2710). Each used slot follows in
    // ascending slot order as its 16-bit number and its zero-ended text, and the size is written
    // again to close the section.
    QByteArray expected = Bytes({0x10, 0x27, 5, 0});
    expected.append(at5.c_str(), static_cast<qsizetype>(at5.size() + 1));
    expected.append(Bytes({0x0E, 0x27}));
    expected.append(at9998.c_str(), static_cast<qsizetype>(at9998.size() + 1));
    expected.append(Bytes({0x10, 0x27}));
    EXPECT_EQ(out.data(), expected);

    // Read back into a table that already holds one of the strings: same address, and the
    // file's slot numbers only key its references.
    CSymbolTable reader;
    const char* existing = reader.Symbol_Address(at5);
    QByteArray data = out.data();
    // Four references follow the section: slots 5 and 9998, 0xFFFF, and 7.
    data.append(Bytes({5, 0, 0x0E, 0x27, 0xFF, 0xFF, 7, 0}));
    CTreeInStream in(data);
    reader.Read_Symbol_Table(in);
    EXPECT_EQ(reader.Read_Symbol_Reference(in), existing);
    EXPECT_STREQ(reader.Read_Symbol_Reference(in), at9998.c_str());
    EXPECT_EQ(reader.Read_Symbol_Reference(in), nullptr);  // -1
    EXPECT_EQ(reader.Read_Symbol_Reference(in), nullptr);  // a slot the section never named
    reader.Release_Index_Table();
}

TEST(SymbolTable, DamagedSectionsAreRefused)
{
    const std::vector<QByteArray> damaged = {
        Bytes({0x10, 0x27, 3, 0, 'a', 'b'}),      // string without its zero byte
        Bytes({0x10, 0x27, 0xFF, 0xFF, 'a', 0}),  // negative slot
        Bytes({0x10, 0x27, 3, 0, 'a', 0}),        // no closing number
        Bytes({0xF0, 0xD8}),                      // negative size
    };
    for (const QByteArray& data : damaged) {
        CSymbolTable table;
        CTreeInStream in(data);
        EXPECT_THROW(table.Read_Symbol_Table(in), CTreeFileError) << data.toHex().toStdString();
    }
    // A reference beyond the section's size is refused, not read out of bounds.
    CSymbolTable table;
    // Size 2 is followed at once by the closing 2, so the section holds no text. The reference 9
    // then lies past the size.
    CTreeInStream in(Bytes({2, 0, 2, 0, 9, 0}));
    table.Read_Symbol_Table(in);
    EXPECT_THROW(table.Read_Symbol_Reference(in), CTreeFileError);
}

TEST(SymbolTable, FullTableRefusesNewTextsInsteadOfProbingForEver)
{
    CSymbolTable table;
    // Ten thousand distinct texts fill every slot.
    for (int i = 0; i < 10000; ++i) table.Symbol_Address(std::to_string(i));
    // An existing text is still found in a full table.
    EXPECT_STREQ(table.Symbol_Address("17"), "17");
    EXPECT_ANY_THROW(table.Symbol_Address("one more"));
}
