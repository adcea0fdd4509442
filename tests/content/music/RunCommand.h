// Runs a shell command for a test and collects what it printed on both output streams.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct CommandResult {
    int status = -1; // exit status, -1 when the command did not exit normally
    std::string output;
};

inline CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    const int wait = ::pclose(pipe);
    if (WIFEXITED(wait))
        result.status = WEXITSTATUS(wait);
    return result;
}

// Quotes a path for the shell; the test paths hold no single quotes.
inline std::string quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}
