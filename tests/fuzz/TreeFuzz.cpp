// Feeds arbitrary bytes to the decision tree file reader. A tree it accepts takes one more
// instance, as the classifier's update gives it one (a copy of the first it holds), and must
// then write a file that reads back.
#include "FuzzSupport.h"
#include "classifier/DecisionTree.h"
#include "classifier/SymbolTable.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Initialize(argc, argv);
    return 0;
}

namespace {

const Instance_Node* FirstInstance(const Tree_Node* node)
{
    if (!node) return nullptr;
    if (node->instances) return node->instances;
    if (const Instance_Node* found = FirstInstance(node->left)) return found;
    return FirstInstance(node->right);
}

Instance_Node* Copy(const Instance_Node& from)
{
    auto* copy = new Instance_Node;
    copy->label = from.label;
    copy->field = from.field;
    Instance_Value** tail = &copy->values;
    for (const Instance_Value* v = from.values; v; v = v->next) {
        *tail = new Instance_Value(*v);
        (*tail)->next = nullptr;
        tail = &(*tail)->next;
    }
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CSymbolTable symbols;
    CDecisionTree tree;
    const Tree_Node* root = tree.Read_Tree(bytes, symbols);
    if (!root) return 0;
    QByteArray written;
    try {
        if (const Instance_Node* instance = FirstInstance(root)) tree.Update_Tree(Copy(*instance));
        written = tree.Write_Tree(symbols);
    } catch (const VeltraError&) {
        return 0;
    }
    CSymbolTable otherSymbols;
    CDecisionTree again;
    fuzz::Require(again.Read_Tree(written, otherSymbols) != nullptr, "a written tree reads back");
    return 0;
}
