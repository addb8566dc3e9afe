#pragma once

#include <string>

// Returns the manifest with its MIDlet-Name set to name and every other attribute kept.
// Lines come out with CR LF, folded at 72 bytes as jar manifests require.
std::string renameSuite(const std::string& manifest, const std::string& name);
