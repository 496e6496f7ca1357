// Block typers for the shell's tests, which run Analyze Layout over pages whose block types
// do not matter to them; the real classifier has its own tests.
#pragma once

#include "layout/model/Layout.h"
#include "pipeline/PageAnalysis.h"

#include <functional>
#include <memory>
#include <utility>

namespace shelltest {

// Types the blocks with a function; false when it answers false.
class FunctionTyper : public PageAnalysis::IBlockTyper {
public:
    explicit FunctionTyper(std::function<bool(CLayout&)> type) : m_type(std::move(type)) {}
    bool TypeBlocks(CLayout& layout, IProgress*, Problems&) override { return m_type(layout); }

private:
    std::function<bool(CLayout&)> m_type;
};

inline void TypeAllAsText(CLayout& layout)
{
    for (int i = 0; i < layout.GetBlockCount(kLevelBasicBlocks); ++i)
        layout.GetBlock(kLevelBasicBlocks, i)->SetType(kBlockText);
}

// Every basic block is text.
inline std::unique_ptr<PageAnalysis::IBlockTyper> AllText()
{
    return std::make_unique<FunctionTyper>([](CLayout& layout) {
        TypeAllAsText(layout);
        return true;
    });
}

}  // namespace shelltest
