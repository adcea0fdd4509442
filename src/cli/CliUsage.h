#pragma once
// How the command-line tools answer `--help` (the usage text on standard output, success) and
// a wrong command line (the problem, when there is one, then the usage text, on standard error;
// the exit status for it).
#include <cstdio>

namespace talvora::cli {

inline constexpr int kUsageStatus = 2;

inline int help(const char* text)
{
    std::fputs(text, stdout);
    return 0;
}

inline int usage(const char* tool, const char* text, const char* problem = nullptr)
{
    if (problem)
        std::fprintf(stderr, "%s: %s\n", tool, problem);
    std::fputs(text, stderr);
    return kUsageStatus;
}

} // namespace talvora::cli
