// Learner instances: one example (a block, or a line of a block description file) as a
// list of variable values and a class label. Names, labels and symbolic values are
// interned addresses of the classifier's CSymbolTable.
#pragma once

#include <cstdint>

// Kinds of a value, and the vartype of a variable (4 = not yet known there).
constexpr int16_t SYMBOLIC = 2;
constexpr int16_t NUMERIC = 3;
constexpr int16_t MISSING = 4;

struct Instance_Value {
    Instance_Value* next = nullptr;
    const char* name = nullptr;    // interned variable name
    double number = 0.0;           // kind NUMERIC
    const char* symbol = nullptr;  // kind SYMBOLIC, interned
    int16_t kind = NUMERIC;
};

struct Instance_Node {
    Instance_Node() = default;
    Instance_Node(const Instance_Node&) = delete;
    Instance_Node& operator=(const Instance_Node&) = delete;
    // Deletes the value list with the instance.
    ~Instance_Node();

    Instance_Node* next = nullptr;
    Instance_Value* values = nullptr;
    const char* label = nullptr;  // interned class label
    int16_t field = 0;            // carried into the tree file, never interpreted
};

// Deletes every instance of a list (and their values).
void Delete_Instance_List(Instance_Node* list);
// Number of instances in a list.
int Instance_List_Length(const Instance_Node* list);

inline Instance_Node::~Instance_Node()
{
    while (values) {
        Instance_Value* next = values->next;
        delete values;
        values = next;
    }
}

inline void Delete_Instance_List(Instance_Node* list)
{
    while (list) {
        Instance_Node* next = list->next;
        delete list;
        list = next;
    }
}

inline int Instance_List_Length(const Instance_Node* list)
{
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
}
