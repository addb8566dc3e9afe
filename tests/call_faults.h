#pragma once

// Makes a chosen system call of this test program fail, or kill it, for the moments a test
// cannot reach by the files it makes: each stays armed until it strikes once.

// Makes the next fdopendir fail with err.
void failNextFdopendir(int err);
// Kills this process with SIGKILL as it is about to unlink an entry named name (unlinkat).
void killAtUnlinkOf(const char* name);
