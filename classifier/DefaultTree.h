// The setup step that gives an installation its default decision tree: the program's own
// batch run learns Blocks/Blocks.dtr from the block description file the project ships.
#pragma once

#include "store/Installation.h"

#include <QString>

namespace Installation {

// When the installation has no Blocks/Blocks.dtr and `defaultsFolder` holds Names and
// Blocks.dat: installs Names (when missing) and Blocks.dat in Blocks/ and learns the tree
// from it there (with its listing Blocks.rul). Does nothing otherwise. Throws FileError when
// a file cannot be copied or the run refuses the data.
void LearnDefaultTree(const QString& defaultsFolder, Report& report);

}  // namespace Installation
