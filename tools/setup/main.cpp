// veltra-setup: prepares the installation the settings point at (settings file, folders,
// database with its schema) and leaves whatever already exists as it is.
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "store/Installation.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// The database credentials of a new installation; the workbench itself only reads settings.
Installation::Defaults NewInstallationDefaults()
{
    return {QStringLiteral("root"), QStringLiteral("kvat")};
}

void PrintUsage(QTextStream& out)
{
    out << "usage: veltra-setup\n"
           "Creates what the installation lacks: the settings file with its defaults, the folders\n"
           "of the installation tree and the database with its schema. Nothing existing is changed.\n"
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
        std::vector<Installation::Step> steps = Installation::StandardSteps(NewInstallationDefaults());
        const Installation::Report report = Installation::Run(steps);
        out << "Settings file: " << Settings::FilePath() << "\n"
            << "Installation root: " << Paths::InstallRoot() << "\n";
        for (const QString& line : report.created) out << "created " << line << "\n";
        if (report.created.isEmpty()) out << "Nothing to do: the installation is complete.\n";
        out.flush();
        for (const QString& line : report.warnings) err << "warning: " << line << "\n";
    } catch (const VeltraError& e) {
        err << "veltra-setup: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
