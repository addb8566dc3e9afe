#pragma once

#include <filesystem>

// Where a start works: the folder that holds out/ and the temporaries, and the template it copies.
struct ProgramPlace {
  std::filesystem::path folder;
  std::filesystem::path templateFile;
  bool installed = false;  // folder is the user's own ~/Fobrent, made on the first start
};

// Returns the place of the program file program. A copy with the template beside it (the build
// folder, a copied folder) works in its own folder; an installed one, whose template lies in
// ../share/fobrent, works in home/Fobrent. With neither it works in its own folder, where the
// missing template is reported.
ProgramPlace findProgramPlace(const std::filesystem::path& program,
                              const std::filesystem::path& home);

// Returns the user's home folder: $HOME, else the password database's entry; "" when neither.
std::filesystem::path homeFolder();

// Makes the user's own folder of an installed copy when it is missing.
// Throws RunError("FolderError").
void prepareProgramPlace(const ProgramPlace& place);
