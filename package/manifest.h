#pragma once

#include <optional>
#include <string>
#include <string_view>

// Returns the manifest with its MIDlet-Name set to name and every other attribute kept.
// Lines come out with CR LF, folded at 72 bytes as jar manifests require.
std::string renameSuite(const std::string& manifest, const std::string& name);

// Returns the value of attribute key (matched without regard to case) in the manifest's main
// section, spaces around it trimmed as phones read it; none when the attribute is absent.
std::optional<std::string> manifestValue(const std::string& manifest, std::string_view key);

// Returns the jar's name as the descriptor's MIDlet-Jar-URL, a relative URL that names the jar
// beside the descriptor: "%", "#", "?" and ":" percent-encoded, as they would make a URL of their
// own; spaces at either end, which a phone trims off the value; and every byte that is no part of
// valid UTF-8, which the descriptor's text must be. Every other byte, letters in any script and
// inner spaces included, stays as it is, so the names that always worked read as before.
std::string jarUrl(const std::string& jar);
