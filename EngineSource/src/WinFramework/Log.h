#pragma once
// The logging call of a few services ("Editor Hub", "MechanimSystem"): the text is composed as
// " [category]  message" and handed to an output step that writes nothing, so these lines
// never reach the diagnostics.

#include <string>

void Log(const std::string& category, int level, const std::string& message);
// The text Log hands to its output step.
std::string ComposeLogText(const std::string& category, const std::string& message);
