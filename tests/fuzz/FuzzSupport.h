// What the readers' fuzz targets share: a prompt service that answers without keeping
// anything (a recording one would grow with every run), a scratch file for the readers
// that take a path, and a check that stops the run when an invariant fails.
#pragma once

#include "platform/PromptService.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Goes on where asked whether to ("Try to continue?"), says No to other questions and
// cancels file choosers and text questions.
class SilentPrompt final : public IPromptService {
public:
    PromptAnswer MessageBox(const QString&, const QString&, PromptIcon, PromptButtons buttons) override
    {
        switch (buttons) {
        case PromptButtons::OkCancel: return PromptAnswer::Ok;
        case PromptButtons::YesNoCancel:
        case PromptButtons::RetryCancel: return PromptAnswer::Cancel;
        case PromptButtons::YesNo: return PromptAnswer::No;
        default: return PromptAnswer::Ok;
        }
    }
    std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QStringList> OpenFileNames(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> ExistingFolder(const QString&, const QString&) override { return {}; }
    std::optional<QString> Text(const QString&, const QString&, const QString&) override { return {}; }
    void Beep() override {}
};

inline void DiscardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Call from LLVMFuzzerInitialize.
inline void Initialize(int* argc, char*** argv)
{
    qInstallMessageHandler(DiscardMessage);
    static QCoreApplication app(*argc, *argv);
    static SilentPrompt prompt;
    SetPromptService(&prompt);
}

// A file of the given name in a folder that lives as long as the run, holding `bytes`.
inline QString ScratchFile(const char* name, const QByteArray& bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) std::abort();
    return path;
}

// Stops the run with a reproducer when an invariant does not hold.
inline void Require(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "invariant failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
