// Minimal readers of the names file and of block description files, enough to feed the
// decision tree from files: the names file declares the variables (its first entry, the
// class list, is skipped; each later entry is "name: values."), a description file holds
// one instance per line, "v1,v2,...,class." with digits and full stops only.
// Instances come out as the learner expects them: each new instance at the head of the
// list and each new value at the head of its instance's values.
#pragma once

#include "classifier/Instances.h"
#include "classifier/SymbolTable.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace blockfiles {

inline bool EndsEntry(std::string_view text, size_t i) {
    if (text[i] == '\n') return true;
    if (text[i] != '.') return false;
    return i + 1 >= text.size() || static_cast<unsigned char>(text[i + 1]) <= ' ';
}

// Variable names in file order; false when the text declares none.
inline bool ReadNames(std::string_view text, CSymbolTable& symbols, std::vector<const char*>& names) {
    size_t i = 0;
    auto skipComment = [&] {
        while (i < text.size() && text[i] != '\n') ++i;
        if (i < text.size()) ++i;
    };
    auto skipEntry = [&] {
        while (i < text.size()) {
            if (text[i] == '|') {
                skipComment();
                continue;
            }
            bool end = EndsEntry(text, i);
            ++i;
            if (end) return;
        }
    };
    skipEntry();
    while (true) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
        if (i >= text.size()) break;
        if (text[i] == '|') {
            skipComment();
            continue;
        }
        std::string name;
        while (i < text.size() && text[i] != ':') {
            if (text[i] == '|') {
                skipComment();
                continue;
            }
            if (text[i] == ' ') {
                if (name.empty() || name.back() != '_') name += '_';
            } else {
                name += text[i];
            }
            ++i;
        }
        if (i >= text.size()) break;
        ++i;  // the colon
        names.push_back(symbols.Symbol_Address(name));
        skipEntry();
    }
    return !names.empty();
}

// Appends the file's instances to the head of list; false when the text is not a
// description file (the instances read are then deleted).
inline bool ReadInstances(std::string_view text, CSymbolTable& symbols, const std::vector<const char*>& names,
                          Instance_Node*& list, int& count) {
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '.' && c != ',' && c != '\r' && c != '\n') return false;
    Instance_Node* read = nullptr;
    Instance_Node* current = nullptr;
    size_t variable = 0;
    std::string token;
    auto fail = [&] {
        delete current;
        Delete_Instance_List(read);
        return false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!current) {
            if (c == '\r' || c == '\n') continue;
            current = new Instance_Node;
            variable = 0;
            token.clear();
        }
        if (c == ',') {
            double value = 0.0;
            auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
            if (ec != std::errc() || variable >= names.size()) return fail();
            auto* v = new Instance_Value;
            v->name = names[variable++];
            v->number = value;
            v->kind = NUMERIC;
            v->next = current->values;
            current->values = v;
            token.clear();
        } else if (c == '.' && !EndsEntry(text, i)) {
            token += c;
            token += text[++i];
        } else if (EndsEntry(text, i)) {
            current->label = symbols.Symbol_Address(token);
            current->next = read;
            read = current;
            current = nullptr;
            ++count;
        } else {
            token += c;
        }
    }
    delete current;  // an instance the file left unfinished
    // Put the instances read in front of the list, keeping their head-first order.
    Instance_Node* tail = read;
    while (tail && tail->next) tail = tail->next;
    if (tail) {
        tail->next = list;
        list = read;
    }
    return true;
}

}  // namespace blockfiles
