#include "audio/SpeechTags.h"

#include <gtest/gtest.h>

using namespace talvora::audio;

namespace {

struct Piece {
    const char* spoken;
    int position;
    int length;
    int speed;
    int pitch;
    bool mapped;
};

struct TagCase {
    const char* name;
    const char* tagged;
    const char* balloon;
    std::vector<Piece> pieces;
    friend void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }
};

class SpeechTagsTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(SpeechTagsTest, SplitsSpokenAndShownText)
{
    const TagCase& c = GetParam();
    const SpeechText text = parseSpeechTags(QString::fromUtf8(c.tagged));
    EXPECT_EQ(text.balloon.toStdString(), c.balloon);
    ASSERT_EQ(text.pieces.size(), static_cast<qsizetype>(c.pieces.size()));
    for (size_t i = 0; i < c.pieces.size(); ++i) {
        const SpeechPiece& p = text.pieces[static_cast<qsizetype>(i)];
        const Piece& e = c.pieces[i];
        EXPECT_EQ(p.spoken.toStdString(), e.spoken) << "piece " << i;
        EXPECT_EQ(p.balloonPosition, e.position) << "piece " << i;
        EXPECT_EQ(p.balloonLength, e.length) << "piece " << i;
        EXPECT_EQ(p.speed, e.speed) << "piece " << i;
        EXPECT_EQ(p.pitch, e.pitch) << "piece " << i;
        EXPECT_EQ(p.mapped, e.mapped) << "piece " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Utterances, SpeechTagsTest,
    ::testing::Values(
        TagCase{"PlainSentence", "こんにちは。", "こんにちは。", {{"こんにちは。", 0, 6, 130, 100, false}}},
        TagCase{"SpeedTag", "\\Spd=80\\ 私は学生です。", "私は学生です。", {{"私は学生です。", 0, 7, 80, 100, false}}},
        TagCase{"PitchThenSpeed", "\\Pit=150\\ \\Spd=190\\ はい。", "はい。", {{"はい。", 0, 3, 190, 150, false}}},
        TagCase{"NoPitchTagIsNormal", "\\Spd=130\\ はい", "はい", {{"はい", 0, 2, 130, 100, false}}},
        TagCase{"MapWithEmptyBalloon", "\\Pit=50\\ \\Spd=100\\  \\map=\"今日は。\"=\"\"\\", "",
                {{"今日は。", 0, 0, 100, 50, true}}},
        TagCase{"MapWithOtherBalloon", "\\map=\"ニホン\"=\"日本\"\\です", "日本です",
                {{"ニホン", 0, 2, 130, 100, true}, {"です", 2, 2, 130, 100, false}}},
        TagCase{"MapAfterText", "はい \\map=\"ソーデス\"=\"そうです\"\\", "はいそうです",
                {{"はい", 0, 2, 130, 100, false}, {"ソーデス", 2, 4, 130, 100, true}}},
        TagCase{"TagMidSentence", "ゆっくり\\Spd=190\\ 速く", "ゆっくり速く",
                {{"ゆっくり", 0, 4, 130, 100, false}, {"速く", 4, 2, 190, 100, false}}},
        TagCase{"OtherTagsDropped", "\\Emp\\ 大事\\Pau=300\\ です", "大事です",
                {{"大事", 0, 2, 130, 100, false}, {"です", 2, 2, 130, 100, false}}},
        TagCase{"LowerCaseTagName", "\\spd=160\\ はい", "はい", {{"はい", 0, 2, 160, 100, false}}},
        TagCase{"LoneBackslashIsText", "a\\b", "a\\b", {{"a\\b", 0, 3, 130, 100, false}}},
        TagCase{"TrailingSpacesNotShown", "\\Spd=130\\ はい  ", "はい", {{"はい  ", 0, 2, 130, 100, false}}},
        TagCase{"Empty", "", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
