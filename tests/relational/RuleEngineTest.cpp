// The fact store of the rules engine: rows kept once, and the rows of an argument's value
// found in the order they were added, whatever the order of adding, asking and compacting.
#include "relational/rules/RuleEngine.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<int> RowsOf(const Rules::Relation& relation, int position, int value)
{
    const std::span<const int> rows = relation.RowsWith(position, value);
    return {rows.begin(), rows.end()};
}

TEST(RuleEngine, ARelationFindsTheRowsOfAValueInTheOrderAdded)
{
    // alignment(block, block) = value, rows numbered as added.
    Rules::Relation relation(3);
    const std::vector<std::vector<int>> rows{{7, 2, 100}, {3, 7, 101}, {7, 5, 100}, {3, 2, 102}};
    for (const auto& row : rows) EXPECT_TRUE(relation.Add(row.data()));
    EXPECT_FALSE(relation.Add(rows[2].data()));
    EXPECT_EQ(relation.Rows(), 4);

    struct Case {
        int position, value;
        std::vector<int> expected;
    };
    for (const Case& c : std::vector<Case>{
             {0, 7, {0, 2}}, {0, 3, {1, 3}}, {1, 2, {0, 3}}, {1, 7, {1}}, {0, 2, {}}, {1, 100, {}}, {0, -1, {}}})
        EXPECT_EQ(RowsOf(relation, c.position, c.value), c.expected) << c.position << " " << c.value;

    // Rows added after a question, and after the store gave back its spare room, are found
    // too, and a row already there is still refused.
    const int more[] = {7, 9, 103};
    EXPECT_TRUE(relation.Add(more));
    EXPECT_EQ(RowsOf(relation, 0, 7), (std::vector<int>{0, 2, 4}));
    relation.Compact();
    EXPECT_FALSE(relation.Add(rows[1].data()));
    const int last[] = {1, 7, 100};
    EXPECT_TRUE(relation.Add(last));
    EXPECT_EQ(RowsOf(relation, 1, 7), (std::vector<int>{1, 5}));
    EXPECT_EQ(RowsOf(relation, 0, 7), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(relation.Row(5)[2], 100);
}

TEST(RuleEngine, TheMatcherTriesTheFactsOfABoundArgumentOnly)
{
    // part_of(page, block) and width(block): the widths of the blocks of page 1.
    Rules::Symbols symbols;
    Rules::Predicates predicates;
    Rules::Facts facts;
    const int partOf = predicates.Of("part_of", 2), width = predicates.Of("width", 1);
    const int yes = symbols.OfName("true");
    const auto number = [&](int n) { return symbols.Of(Description::NumberTerm(n)); };
    for (int block = 2; block <= 40; ++block) {
        facts.Add(partOf, {number(block <= 4 ? 1 : 9), number(block), yes});
        facts.Add(width, {number(block), number(block * 10)});
    }
    facts.Compact();
    // part_of(1, Y)=.true, width(Y)=.W
    Rules::CompiledLiteral first{partOf,
                                 {Rules::Slot{Rules::Slot::Kind::Constant, number(1)}, Rules::VariableSlot(0)},
                                 Rules::Slot{Rules::Slot::Kind::Constant, yes}};
    Rules::CompiledLiteral second{width, {Rules::VariableSlot(0)}, Rules::VariableSlot(1)};
    Rules::Budget budget(60);
    Rules::Matcher matcher(symbols, budget);
    std::vector<int> binding(2, Rules::kUnbound);
    std::vector<double> widths;
    // Three rows of page 1, then one width each: six facts tried, not the 39 of every block.
    budget.Reset(6);
    matcher.Solve(facts, {first, second}, binding, [&] {
        widths.push_back(symbols.Number(binding[1]));
        return false;
    });
    EXPECT_EQ(widths, (std::vector<double>{20, 30, 40}));
}

}  // namespace
