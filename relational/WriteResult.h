// The outcome of writing a learner or recogniser file: nothing to say when the file was
// written, else the text the command shows the user. Writers never prompt.
#pragma once

#include <QString>
#include <utility>

class [[nodiscard]] WriteResult {
public:
    static WriteResult Ok() { return WriteResult(); }
    static WriteResult Failed(QString text) { return WriteResult(std::move(text)); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // The message for the user; "" when the write succeeded.
    const QString& error() const { return m_error; }

private:
    WriteResult() = default;
    explicit WriteResult(QString text) : m_failed(true), m_error(std::move(text)) {}

    bool m_failed = false;
    QString m_error;
};
