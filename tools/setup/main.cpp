// veltra-setup: prepares the installation the settings point at (settings file, folders,
// database with its schema, the block classifier's default files, the root user) and
// leaves whatever already exists as it is.
#include "classifier/DefaultTree.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "store/DesktopEntrySetup.h"
#include "store/Installation.h"
#include "store/RootUserSetup.h"
#include "tools/setup/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTextStream>

namespace {

// The values a new installation starts with live in this file beside the program, not in its code.
QString DefaultsFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/veltra-setup-defaults.ini");
}

// The root user's first login and password, from the defaults file.
Installation::RootUserDefaults RootUserDefaultsFile()
{
    const QSettings file(DefaultsFile(), QSettings::IniFormat);
    return {file.value(SettingsKey::RootLogin, QStringLiteral("root")).toString(),
            file.value(SettingsKey::RootPassword).toString()};
}

// The workbench the desktop entry starts; unknown when neither is set.
QString ProgramExecutable()
{
    const QString program = qEnvironmentVariable("VELTRA_EXECUTABLE");
    return program.isEmpty() ? QStringLiteral(VELTRA_PROGRAM_EXECUTABLE) : program;
}

// The recogniser installed into the Naxo folder.
QString RecogniserExecutable()
{
    const QString program = qEnvironmentVariable("VELTRA_RECOG_EXECUTABLE");
    return program.isEmpty() ? QStringLiteral(VELTRA_RECOG_EXECUTABLE) : program;
}

// The learner installed into the naxo/Naxo Application folder.
QString LearnerExecutable()
{
    const QString program = qEnvironmentVariable("VELTRA_NAXO_EXECUTABLE");
    return program.isEmpty() ? QStringLiteral(VELTRA_NAXO_EXECUTABLE) : program;
}

// The folder holding the block classifier's default Names and Blocks.dat (or a ready Blocks.dtr).
QString BlockDefaultsFolder()
{
    const QString folder = qEnvironmentVariable("VELTRA_BLOCK_DEFAULTS");
    return folder.isEmpty() ? QStringLiteral(VELTRA_DEFAULT_BLOCKS_DIR) : folder;
}

void PrintUsage(QTextStream& out)
{
    out << "usage: veltra-setup\n"
           "Creates what the installation lacks: the settings file with its defaults, the folders\n"
           "of the installation tree, the database with its schema, the block classifier's default\n"
           "files, the root user (password from $VELTRA_ROOT_PASSWORD, else the setting\n"
           "Users/RootPassword, else veltra-setup-defaults.ini) and the desktop entry that opens\n"
           "TIFF images with the workbench ($VELTRA_EXECUTABLE, else the one built beside it; only\n"
           "for the installation the workbench opens without $VELTRA_SETTINGS and $VELTRA_DRIVE_ROOT), and\n"
           "the recogniser ($VELTRA_RECOG_EXECUTABLE, else the one built beside it; an updated one\n"
           "replaces the installed one), and the learner with its start file ($VELTRA_NAXO_EXECUTABLE,\n"
           "else the one built beside it).\n"
           "The database user name and password start as $VELTRA_DB_USER_NAME and\n"
           "$VELTRA_DB_PASSWORD, else those of veltra-setup-defaults.ini. Nothing else existing is changed.\n"
           "The settings file is $VELTRA_SETTINGS, else the user's KOLPA/Veltra++ settings; the\n"
           "installation root is its Veltra.exe/Path, else the drive root + /Veltra.\n";
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KOLPA"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltra++"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty()) {
        const bool help = args == QStringList{QStringLiteral("--help")} || args == QStringList{QStringLiteral("-h")};
        PrintUsage(help ? out : err);
        return help ? 0 : 2;
    }

    try {
        // Steps of higher layers (users, classifier files) go after the standard ones.
        std::vector<Installation::Step> steps = Installation::StandardSteps(Installation::ReadDefaults(DefaultsFile()));
        steps.push_back(
            [](Installation::Report& report) { Installation::LearnDefaultTree(BlockDefaultsFolder(), report); });
        steps.push_back(
            [](Installation::Report& report) { Installation::InstallBlockDefaults(BlockDefaultsFolder(), report); });
        steps.push_back(
            [](Installation::Report& report) { Installation::CreateRootUser(RootUserDefaultsFile(), report); });
        steps.push_back([](Installation::Report& report) {
            Installation::InstallProgram(RecogniserExecutable(), Paths::RecogExecutable(), report);
        });
        steps.push_back([](Installation::Report& report) {
            Installation::InstallProgram(LearnerExecutable(), Paths::LearnerExecutable(), report);
            Installation::CreateStartFile(Paths::LearnerStartFile(), report);
        });
        steps.push_back([](Installation::Report& report) {
            Installation::InstallDesktopEntryIfDesktopInstallation(QStringLiteral(VELTRA_RESOURCES_DIR),
                                                                   ProgramExecutable(), report);
        });
        const Installation::Report report = Installation::Run(steps);
        out << "Settings file: " << Settings::FilePath() << "\n"
            << "Installation root: " << Paths::InstallRoot() << "\n";
        for (const QString& line : report.created) out << "created " << line << "\n";
        if (report.created.isEmpty()) out << "Nothing to do: the installation is complete.\n";
        for (const QString& line : report.notes) out << "note: " << line << "\n";
        out.flush();
        for (const QString& line : report.warnings) err << "warning: " << line << "\n";
    } catch (const VeltraError& e) {
        err << "veltra-setup: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
