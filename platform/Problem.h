// Failures as values. Model operations never show a message: they hand back the message
// text and its icon, exactly as the user is to see it, and the shell shows it through the
// prompt service (ShowProblem).
#pragma once

#include "platform/PromptTypes.h"

#include <QString>
#include <utility>
#include <vector>

struct Problem {
    QString text;
    PromptIcon icon = PromptIcon::Exclamation;

    friend bool operator==(const Problem&, const Problem&) = default;
};

// Messages gathered over one operation, in the order they arose.
using Problems = std::vector<Problem>;

// The text of an operation that stopped at the user's Cancel; there is nothing to show.
inline const QString kCancelled = QStringLiteral("Cancelled");

// Success, or the one problem that ended an operation.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Problem problem) : m_failed(true), m_problem(std::move(problem)) {}
    static Status Ok() { return {}; }
    static Status Failed(QString text, PromptIcon icon = PromptIcon::Exclamation)
    {
        return Status(Problem{std::move(text), icon});
    }
    // Stopped at the user's Cancel, having kept nothing of what it made.
    static Status Cancelled() { return Failed(kCancelled, PromptIcon::None); }

    bool ok() const { return !m_failed; }
    bool cancelled() const { return m_failed && m_problem.icon == PromptIcon::None && m_problem.text == kCancelled; }
    explicit operator bool() const { return !m_failed; }
    // Meaningful only when failed.
    const Problem& problem() const { return m_problem; }
    const QString& text() const { return m_problem.text; }

private:
    bool m_failed = false;
    Problem m_problem;
};
