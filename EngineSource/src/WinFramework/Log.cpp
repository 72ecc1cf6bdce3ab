/*
 * Joins a category and a message into one line and hands it, with the level, to a step that
 * discards both.
 */
#include "WinFramework/Log.h"

namespace
{
    void WriteLog(int, const std::string&) {}
}

std::string ComposeLogText(const std::string& category, const std::string& message)
{
    return " [" + category + "] " + " " + message;
}

void Log(const std::string& category, int level, const std::string& message)
{
    WriteLog(level, ComposeLogText(category, message));
}
