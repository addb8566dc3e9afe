#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "jar_writer.h"

// Writes the template's entries into jar as the program's jar starts: each copied as stored,
// but the manifest, whose MIDlet-Name becomes suiteName, deflated anew. Returns their names in
// the order written. Throws std::runtime_error naming the template and libzip's reason.
std::vector<std::string> addTemplateEntries(const std::filesystem::path& templateJar,
                                            const std::string& suiteName, JarWriter& jar);
