#pragma once

#include <string>

// Returns the manifest with its MIDlet-Name set to name and every other attribute kept.
// Lines come out with CR LF, folded at 72 bytes as jar manifests require.
std::string renameSuite(const std::string& manifest, const std::string& name);

// Returns the jar's name as the descriptor's MIDlet-Jar-URL: "%", "#", "?" and ":" percent-encoded,
// as they would make a URL of their own; every other byte, letters in any script and spaces
// included, stays as it is, so the names that always worked read as before.
std::string jarUrl(const std::string& jar);
