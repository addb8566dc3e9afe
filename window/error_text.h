#pragma once

#include <QString>
#include <filesystem>
#include <string>

// Returns the text of the box for a failure that ended the run: kind, program file, step and
// what the step does, then text. Each part is taken as it is, "%" and digits included.
QString errorBoxText(const std::string& kind, const std::filesystem::path& program, int step,
                     const std::string& text);
