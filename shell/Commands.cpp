/*
 * Registers the application's commands, whose handlers call the app through a captured pointer, so
 * the app and the events must outlive the table.
 */
#include "shell/Commands.h"

#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/CommandTable.h"
#include "shell/DocumentEvents.h"
#include "shell/VeltraApp.h"

void AddProgramCommands(CCommandTable& table, CVeltraApp& app, const IDocumentEvents& events)
{
    using CommandRules::Keys;
    CVeltraApp* a = &app;
    auto admin = [a] { return a->IsAdministrator(); };
    // Without rules, Exit is always enabled, for every user.
    table.Add({Cmd::AppExit, "E&xit", {}, "Quit the application", [a] { a->OnAppExit(); }});
    table.Add({Cmd::StartLearningProcess,
               "Start &Learning Process",
               Keys("Alt+7"),
               "Start a learner run",
               [a] { a->OnStartLearningProcess(); },
               admin,
               {},
               true});
    table.Add({Cmd::DisplayProcesses,
               "&Display Processes",
               Keys("Alt+8"),
               "Show active and terminated processes",
               [a] { a->OnDisplayProcesses(); },
               [admin, &events] { return admin() && !CommandRules::Correcting(events); },
               {},
               true});
    table.Add({Cmd::StartRecognitionProcess,
               "Start &Recognition Process",
               Keys("Alt+9"),
               "Start a recognition run",
               [a] { a->OnStartRecognitionProcess(); },
               admin,
               {},
               true});
    table.Add({Cmd::AppAbout, "&About Veltra++...", {}, "Display program information", [a] { a->OnAppAbout(); }});

    // Run checks administrator-only commands against the same query the enable rules use, so a
    // shortcut reaching a greyed one is refused with a message.
    table.SetAdministratorQuery(admin);
}
