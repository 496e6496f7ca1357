// Fills the command table with every command of the program: its menu text, shortcut,
// enable and check rules and handler.
#pragma once

class CCommandTable;
class CVeltraApp;
class CVeltraManager;

void AddProgramCommands(CCommandTable& table, CVeltraApp& app, CVeltraManager& document);
