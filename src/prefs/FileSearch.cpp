#include "prefs/FileSearch.h"

#include <QDir>

namespace talvora {

void TLxSF::Search(const QString& folder)
{
    if (OnStart)
        OnStart();
    if (OnFound)
        searchFolder(folder.endsWith(u'/') ? folder : folder + u'/');
    if (OnEnded)
        OnEnded();
}

void TLxSF::searchFolder(const QString& folder)
{
    if (Cancelled && Cancelled())
        return;
    if (OnChangedDir)
        OnChangedDir(folder);
    const QDir dir(folder);
    // Sorted by name, so that a folder adds its tracks in the order a file manager shows them.
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    for (const QString& name : dir.entryList({Mask}, QDir::Files | QDir::Hidden, order))
        OnFound(folder + name);
    if (!Recursive)
        return;
    // Linked folders are left out: a link back up the tree would never end.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, order))
        searchFolder(folder + name + u'/');
}

} // namespace talvora
