// The music folder search on a real folder tree.
#include "prefs/FileSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

struct FileSearch : ::testing::Test {
    QTemporaryDir dir;
    QString root = dir.path() + u'/';

    void SetUp() override
    {
        for (const char* folder : {"b-sub/deeper", "a-sub", "album.mp3"})
            ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(folder)));
        for (const char* file : {"Z.MP3", "a.mp3", "b.mid", "notes.txt", "mp3", "b-sub/c.Mid", "b-sub/deeper/d.mp3",
                                 "a-sub/e.mp3", "album.mp3/f.mp3"})
            QFile(root + QString::fromLatin1(file)).open(QIODevice::WriteOnly);
    }
    QStringList search(const QString& mask, bool recursive, QStringList* events = nullptr)
    {
        QStringList found;
        TLxSF s;
        s.Mask = mask;
        s.Recursive = recursive;
        s.OnFound = [&](const QString& path) { found << path.mid(root.size()); };
        if (events) {
            s.OnStart = [events] { *events << "start"; };
            s.OnChangedDir = [events, this](const QString& folder) { *events << "dir " + folder.mid(root.size()); };
            s.OnEnded = [events] { *events << "end"; };
        }
        s.Search(dir.path()); // without the trailing separator
        return found;
    }
};

TEST_F(FileSearch, FindsEveryMatchInAnyCaseFolderFirstThenSubfoldersDepthFirst)
{
    QStringList events;
    EXPECT_EQ(search("*.mp3", true, &events),
              (QStringList{"a.mp3", "Z.MP3", "a-sub/e.mp3", "album.mp3/f.mp3", "b-sub/deeper/d.mp3"}));
    // A folder whose name matches is searched, never added.
    EXPECT_EQ(events, (QStringList{"start", "dir ", "dir a-sub/", "dir album.mp3/", "dir b-sub/", "dir b-sub/deeper/", "end"}));
    EXPECT_EQ(search("*.mid", true), (QStringList{"b.mid", "b-sub/c.Mid"}));
}

TEST_F(FileSearch, WithoutRecursionOnlyTheFolderItself)
{
    EXPECT_EQ(search("*.mid", false), QStringList{"b.mid"});
}

TEST_F(FileSearch, WithoutAFoundHandlerNothingIsSearched)
{
    QStringList events;
    TLxSF s;
    s.OnStart = [&] { events << "start"; };
    s.OnChangedDir = [&](const QString&) { events << "dir"; };
    s.OnEnded = [&] { events << "end"; };
    s.Search(root);
    EXPECT_EQ(events, (QStringList{"start", "end"}));
}

TEST_F(FileSearch, CancellingStopsBeforeTheNextFolder)
{
    QStringList found;
    TLxSF s;
    s.Mask = "*.mp3";
    s.OnFound = [&](const QString& path) { found << path; };
    s.Cancelled = [&] { return !found.isEmpty(); };
    s.Search(root);
    EXPECT_EQ(found.size(), 2); // the root's own two
}

} // namespace
