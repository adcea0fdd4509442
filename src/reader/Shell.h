#pragma once
// What the program asks of the desktop and of the learner outside its own windows: opening a
// file or folder, the error box, a yes/no question, an information box. Tests replace them.
#include <QString>

#include <functional>

namespace talvora {

struct Shell {
    std::function<void(const QString& path)> open;
    std::function<void(const QString& message)> showError;
    std::function<bool(const QString& question)> ask;
    std::function<void(const QString& message)> inform;
    // "open" at the exit (maybe a logout): no message when the desktop cannot; none in tests.
    std::function<void(const QString& path)> openAtExit = [](const QString&) {};
};

} // namespace talvora
