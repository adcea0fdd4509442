#pragma once
// TLxSF, the file search: every file of a folder whose name matches a mask (case does not
// matter), the folder's own matches first, then each subfolder's, depth first. Events report
// the start, each folder entered, each file found and the end; a search without a found
// handler does nothing.
#include <QString>

#include <functional>

namespace talvora {

class TLxSF {
public:
    QString Mask = QStringLiteral("*.exe");
    bool Recursive = true;

    std::function<void()> OnStart;
    std::function<void(const QString& folder)> OnChangedDir;
    std::function<void(const QString& path)> OnFound;
    std::function<void()> OnEnded;
    // Asked before each folder; true ends the search early (OnEnded still follows).
    std::function<bool()> Cancelled;

    void Search(const QString& folder);

private:
    void searchFolder(const QString& folder);
};

} // namespace talvora
