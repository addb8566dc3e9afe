#pragma once

#include <cstdint>

// The program's settings, ~/.config/fobrent/fobrent.conf, as Qt names them.
inline constexpr char kSettingsName[] = "fobrent";

// Keeps maxJar as the largest jar of the books the window makes from now on.
void rememberMaxJar(int64_t maxJar);
