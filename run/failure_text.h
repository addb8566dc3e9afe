#pragma once

#include <exception>
#include <string>

// What a failure that is no RunError is called where its kind is named.
inline constexpr char kUnexpectedKind[] = "Exception";

// Returns what the user is told of error, a failure the run did not foresee: a Russian sentence,
// the system's reason in Russian where it has one, never the library's English alone.
std::string unexpectedFailureText(const std::exception& error);
