// Exceptions that carry a user-readable text to the command that shows it.
#pragma once

#include "platform/Problem.h"

#include <QString>
#include <stdexcept>

class VeltraError : public std::runtime_error {
public:
    explicit VeltraError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// A file could not be opened, read, written, renamed or removed.
class FileError : public VeltraError {
public:
    using VeltraError::VeltraError;
};

// Runs `step`; a VeltraError it throws comes back as the failed Status (stop icon), so code that
// throws inside answers Status at its edge.
template <typename Step> Status CatchAsStatus(Step step)
{
    try {
        step();
    } catch (const VeltraError& error) {
        return Status::Failed(error.text(), PromptIcon::Stop);
    }
    return Status::Ok();
}
