// Fills the command table with every command of the program: the document and its parts
// register theirs (CVeltraManager::RegisterCommands), the application's own are added here.
#pragma once

class CCommandTable;
class CVeltraApp;
class CVeltraManager;

void AddProgramCommands(CCommandTable& table, CVeltraApp& app, CVeltraManager& document);
