#pragma once
// The one scene numbering of the command-line tools, as `--list` shows it: big scene and small
// scene counted from 1 ("1-1" is the first dialogue of the first topic), custom scenes counted
// from 1. A wrong number is answered with the valid range and a pointer to --list.
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace talvora::cli {

// A number from 1 to `count`, as a position counted from 0.
inline std::optional<int> position(const QString& text, int count)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 1 && n <= count ? std::optional<int>(n - 1) : std::nullopt;
}

// "B-S" as positions counted from 0, or why not.
struct SceneChoice {
    int big = -1;
    int small = -1;
    QString problem;
};

inline SceneChoice chooseScene(const QString& text, int bigCount, const std::function<int(int big)>& smallCount)
{
    const QStringList parts = text.split(u'-');
    const auto big = parts.size() == 2 ? position(parts[0], bigCount) : std::nullopt;
    if (!big)
        return {-1, -1, QStringLiteral("no scene %1: topics are numbered 1 to %2").arg(text).arg(bigCount)};
    const int smalls = smallCount(*big);
    const auto small = position(parts[1], smalls);
    if (!small)
        return {-1, -1,
                QStringLiteral("no scene %1: topic %2 has dialogues 1 to %3").arg(text).arg(*big + 1).arg(smalls)};
    return {*big, *small, {}};
}

// The list the tools share: "B-S<TAB>topic-dialogue", one line a dialogue.
inline void printSceneList(const QStringList& bigScenes, const std::function<QStringList(int big)>& smallScenes)
{
    for (int b = 0; b < bigScenes.size(); ++b) {
        const QStringList smalls = smallScenes(b);
        for (int s = 0; s < smalls.size(); ++s)
            std::printf("%d-%d\t%s-%s\n", b + 1, s + 1, bigScenes[b].toUtf8().constData(), smalls[s].toUtf8().constData());
    }
}

} // namespace talvora::cli
