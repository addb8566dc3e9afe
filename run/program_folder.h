#pragma once

#include <filesystem>

// Where a start works: the folder that holds out/ and the temporaries, and the template it copies.
struct ProgramPlace {
  std::filesystem::path folder;
  std::filesystem::path templateFile;
  bool installed = false;  // folder is the user's own ~/Fobrent, made on the first start
};

// Returns the place of the program file program. A copy with the template beside it (the build
// folder, a copied folder) works in its own folder. An installed one, in a bin/ folder or with
// ../share/fobrent beside that, works in home/Fobrent and takes its template from
// ../share/fobrent only, where a missing one is reported. Any other copy without its template
// has it reported missing beside it.
ProgramPlace findProgramPlace(const std::filesystem::path& program,
                              const std::filesystem::path& home);

// Returns the place of the running program, for the user whose home folder homeFolder() gives.
ProgramPlace programPlace();

// Returns the user's home folder: $HOME, else the password database's entry; "" when neither.
std::filesystem::path homeFolder();

// Makes the user's own folder of an installed copy when it is missing.
// Throws RunError("FolderError").
void prepareProgramPlace(const ProgramPlace& place);
