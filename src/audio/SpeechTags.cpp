#include "audio/SpeechTags.h"

#include <QRegularExpression>

#include <algorithm>

namespace talvora::audio {

namespace {

// One tag: \Name\, \Name=value\ or the map form ` \map="a"="b"\` (its space included).
const QRegularExpression& tagPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"re( ?\\map="(.*?)"="(.*?)"\\|\\([A-Za-z]+)(?:=([^\\]*))?\\)re"),
        QRegularExpression::DotMatchesEverythingOption);
    return re;
}

} // namespace

SpeechText parseSpeechTags(const QString& taggedText)
{
    SpeechText out;
    int speed = kNormalSpeed;
    int pitch = kNormalPitch;
    QString run;
    int runStart = 0;

    auto flushRun = [&] {
        if (!run.isEmpty())
            out.pieces.append({run, runStart, static_cast<int>(run.size()), speed, pitch, false});
        run.clear();
    };
    auto addText = [&](QChar c) {
        if (run.isEmpty())
            runStart = static_cast<int>(out.balloon.size());
        run += c;
        out.balloon += c;
    };

    for (qsizetype i = 0; i < taggedText.size();) {
        const bool mayBeTag = taggedText.at(i) == u'\\' || QStringView(taggedText).mid(i, 2) == u" \\";
        const QRegularExpressionMatch m = mayBeTag
            ? tagPattern().match(taggedText, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
            : QRegularExpressionMatch();
        if (!m.hasMatch()) {
            addText(taggedText.at(i++));
            continue;
        }
        flushRun();
        if (m.capturedLength(3) == 0) {
            const QString balloon = m.captured(2);
            out.pieces.append({m.captured(1), static_cast<int>(out.balloon.size()), static_cast<int>(balloon.size()),
                               speed, pitch, true});
            out.balloon += balloon;
        } else {
            bool ok = false;
            const int value = m.captured(4).trimmed().toInt(&ok);
            if (ok && m.captured(3).compare(u"Spd", Qt::CaseInsensitive) == 0)
                speed = value;
            else if (ok && m.captured(3).compare(u"Pit", Qt::CaseInsensitive) == 0)
                pitch = value;
        }
        i = m.capturedEnd();
        while (i < taggedText.size() && taggedText.at(i).isSpace())
            ++i;
    }
    flushRun();

    // Trailing spaces are no part of what the balloon shows.
    while (!out.balloon.isEmpty() && out.balloon.back().isSpace())
        out.balloon.chop(1);
    for (SpeechPiece& p : out.pieces)
        p.balloonLength = std::max(0, std::min(p.balloonLength, static_cast<int>(out.balloon.size()) - p.balloonPosition));
    return out;
}

} // namespace talvora::audio
