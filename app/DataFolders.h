#pragma once

#include <QString>

// Where the program keeps its data, the same for the program and kestrix-cli.
namespace DataFolders {

// The run journals: "journal" in the program's data folder.
QString RunJournals();

} // namespace DataFolders
