#include "ContentPackage.h"

#include "package/EntryCipher.h"
#include "package/TLxVP.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace talvora::content {

namespace {

QByteArray textList(const QStringList& lines)
{
    TLxJS list;
    list.Lines = lines;
    return list.saveToBytes();
}

} // namespace

QList<PackageEntry> packageEntries(const Content& content, const QString& marker)
{
    QList<PackageEntry> entries;
    entries.append({tx(Text::ContentMarkerEntry), textList({marker}), false});

    QStringList bigTitles, tree;
    for (const BigScene& big : content.scenes) {
        bigTitles << big.title;
        tree << big.title;
        for (const SmallScene& small : big.smallScenes)
            tree << u'\t' + small.title;
    }
    entries.append({tx(Text::BigSceneListEntry), textList(bigTitles), false});
    entries.append({tx(Text::SceneTreeEntry), textList(tree), false});
    for (qsizetype b = 0; b < content.scenes.size(); ++b) {
        const BigScene& big = content.scenes[b];
        QStringList smallTitles;
        for (const SmallScene& small : big.smallScenes)
            smallTitles << small.title;
        entries.append({QString::number(b) + tx(Text::SmallSceneListSuffix), textList(smallTitles), false});
        for (qsizetype s = 0; s < big.smallScenes.size(); ++s) {
            QStringList lines;
            for (const SentencePair& p : big.smallScenes[s].pairs)
                lines << p.japanese + QStringLiteral("   ") + p.chinese;
            entries.append({QStringLiteral("%1-%2").arg(b).arg(s) + tx(Text::SentenceFileSuffix), textList(lines), true});
        }
    }

    QStringList topics;
    for (const GrammarTopic& t : content.grammar)
        topics << t.title;
    entries.append({tx(Text::GrammarListEntry), textList(topics), false});
    for (qsizetype i = 0; i < content.grammar.size(); ++i)
        entries.append({QString::number(i) + tx(Text::GrammarTextSuffix), textList(content.grammar[i].lines), false});

    entries.append({tx(Text::TipListEntry), textList(content.tips), false});
    entries.append({tx(Text::DefaultPlaylistEntry), textList(content.playlist), false});
    return entries;
}

QList<PackageEntry> skinEntries(const QList<package::SkinData>& skins)
{
    QList<PackageEntry> entries;
    for (qsizetype i = 0; i < skins.size(); ++i)
        entries.append({package::skinEntryName(static_cast<int>(i + 1)), package::storeSkin(skins[i].toBytes()), false});
    return entries;
}

bool writePackage(const QList<PackageEntry>& entries, const QString& output, const QString& password, QString* error)
{
    // Assembled beside the output and renamed over it at the end: a failed build leaves the
    // old package (or none), never half a package.
    const QFileInfo target(output);
    QTemporaryDir scratch(target.absolutePath() + QStringLiteral("/.content-XXXXXX"));
    if (!scratch.isValid()) {
        *error = QStringLiteral("cannot create a folder beside %1").arg(output);
        return false;
    }
    const QString file = scratch.filePath(target.fileName());
    {
        TLxVP vp;
        vp.TempDir = scratch.path();
        vp.SyncWrites = false; // nobody reads this file until it is complete
        package::installEntryCipher(vp);
        if (const package::Status created = vp.CreateArchive(file); !created) {
            *error = created.error().message();
            return false;
        }
        for (const PackageEntry& e : entries) {
            if (vp.IndexOfEntry(e.name) >= 0) {
                *error = QStringLiteral("two entries are named %1").arg(e.name);
                return false;
            }
            QBuffer source;
            source.setData(e.bytes);
            source.open(QIODevice::ReadOnly);
            if (const package::Status added = vp.AddStream(e.name, source, e.encrypt, password); !added) {
                *error = QStringLiteral("cannot add %1: %2").arg(e.name, added.error().message());
                return false;
            }
        }
        if (entries.isEmpty()) {
            if (const package::Status written = vp.WriteNewArchive(); !written) {
                *error = written.error().message();
                return false;
            }
        }
    }
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(output).constData()) != 0) {
        *error = QStringLiteral("cannot move the new package to %1").arg(output);
        return false;
    }
    return true;
}

} // namespace talvora::content
