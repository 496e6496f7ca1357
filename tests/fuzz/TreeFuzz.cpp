// Feeds arbitrary bytes to the decision tree file reader. A tree it accepts must write a
// file that reads back.
#include "FuzzSupport.h"
#include "classifier/DecisionTree.h"
#include "classifier/SymbolTable.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CSymbolTable symbols;
    CDecisionTree tree;
    if (!tree.Read_Tree(bytes, symbols)) return 0;
    QByteArray written;
    try {
        written = tree.Write_Tree(symbols);
    } catch (const VeltraError&) {
        return 0;
    }
    CSymbolTable otherSymbols;
    CDecisionTree again;
    fuzz::Require(again.Read_Tree(written, otherSymbols) != nullptr, "a written tree reads back");
    return 0;
}
