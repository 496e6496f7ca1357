/*
 * Derives training-style facts from recognition facts. The type rows map each area to a one-letter
 * kind, and each area fact of a known kind is added again under the predicate name that carries
 * that kind.
 */
#include "relational/correction/TrainingVocabulary.h"

#include <unordered_map>

namespace TrainingVocabulary {

void Derive(Rules::Facts& facts, Rules::Symbols& symbols, Rules::Predicates& predicates)
{
    using Rules::kUnbound;
    const int type = predicates.Find(QStringLiteral("type"), 1);
    const Rules::Relation* types = type == kUnbound ? nullptr : facts.Find(type);
    if (!types) return;
    const int section = symbols.Find(QStringLiteral("section"));
    const int column = symbols.Find(QStringLiteral("column"));
    std::unordered_map<int, QString> kindOf;
    for (int r = 0; r < types->Rows(); ++r) {
        const int* row = types->Row(r);
        // A symbol that is not found is kUnbound, so the guards keep rows whose value is also
        // kUnbound from being typed; when an area has several matching type rows, the last one
        // sets its kind.
        if (row[1] == section && section != kUnbound) kindOf[row[0]] = QStringLiteral("s");
        if (row[1] == column && column != kUnbound) kindOf[row[0]] = QStringLiteral("c");
    }
    if (kindOf.empty()) return;
    auto kind = [&](int area) {
        auto it = kindOf.find(area);
        return it == kindOf.end() ? QString() : it->second;
    };
    // The rows are copied first: the relation derived into may be the one read.
    auto rowsOf = [&](const char* name, int arity) {
        std::vector<std::vector<int>> rows;
        const int predicate = predicates.Find(QLatin1String(name), arity);
        const Rules::Relation* relation = predicate == kUnbound ? nullptr : facts.Find(predicate);
        if (relation)
            for (int r = 0; r < relation->Rows(); ++r)
                rows.emplace_back(relation->Row(r), relation->Row(r) + relation->Width());
        return rows;
    };
    // Example: type(a1)=.section and width(a1) give width_s(a1) with the same row, value included;
    // an area of no known kind gets nothing.
    for (const char* name : {"width", "height", "x_pos_centre", "y_pos_centre", "no_blocks", "per_text"})
        for (const std::vector<int>& row : rowsOf(name, 1)) {
            const QString k = kind(row[0]);
            if (!k.isEmpty()) facts.Add(predicates.Of(QLatin1String(name) + QLatin1Char('_') + k, 1), row);
        }
    for (const char* name : {"on_top", "to_right"})
        for (const std::vector<int>& row : rowsOf(name, 2)) {
            const QString k = kind(row[0]);
            // A relation between two areas is added only when both have the same kind:
            // on_top(a1,a2) for two columns gives c_on_top_c, while a section above a column gives
            // nothing.
            if (!k.isEmpty() && k == kind(row[1]))
                facts.Add(predicates.Of(k + QLatin1Char('_') + QLatin1String(name) + QLatin1Char('_') + k, 2), row);
        }
}

}  // namespace TrainingVocabulary
