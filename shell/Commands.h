// The application's own commands (Exit, the learner and recognition runs, About) in the
// command table; the document and its parts register theirs (CVeltraManager::RegisterCommands).
#pragma once

class CCommandTable;
class CVeltraApp;
class IDocumentEvents;

// `events`: the document's view mode, which the rules of the commands read.
void AddProgramCommands(CCommandTable& table, CVeltraApp& app, const IDocumentEvents& events);
