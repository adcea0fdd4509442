#include "tools/DictationRules.h"

#include <gtest/gtest.h>

using namespace talvora::dictation;

TEST(DictationRules, MaskKeepsPunctuationAndMarksEveryOtherCharacterOnce)
{
    EXPECT_EQ(answerMask(QStringLiteral("初めまして、どうぞ。")), QStringLiteral("#####、###。"));
    EXPECT_EQ(answerMask(QStringLiteral("Yes, I do.")), QStringLiteral("###,#####."));
    EXPECT_EQ(answerMask(QStringLiteral("本当？はい！")), QStringLiteral("##？##！"));
    EXPECT_EQ(answerMask(QStringLiteral("𠮷野家")), QStringLiteral("###")); // one mark for a character outside the BMP
}

TEST(DictationRules, OnlyAsciiCapitalsFold)
{
    struct Case {
        const char* answer;
        const char* sentence;
        bool right;
    };
    const Case cases[] = {
        {"Hello", "hello", true},
        {"Ｈｅｌｌｏ", "ｈｅｌｌｏ", false}, // full-width letters do not fold
        {"hello ", "hello", false},          // a trailing space is wrong
        {"はい、そうです。", "はい、そうです。", true},
        {"はい。そうです。", "はい、そうです。", false},
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerMatches(QString::fromUtf8(c.answer), QString::fromUtf8(c.sentence)), c.right) << c.answer;
}

TEST(DictationRules, ByteLimitCountsCodePageBytesAndNeverCutsACharacter)
{
    struct Case {
        const char* text;
        int bytes;
    };
    // Kana and kanji take two bytes, ASCII one, half-width kana and ・ four (GB18030).
    for (const Case& c : {Case{"abc", 3}, Case{"かな漢字", 8}, Case{"ｶﾅ", 8}, Case{"a・b", 6}})
        EXPECT_EQ(byteLength(QString::fromUtf8(c.text)), c.bytes) << c.text;
    EXPECT_EQ(cutToBytes(QStringLiteral("かな漢字"), 5), QStringLiteral("かな"));
    EXPECT_EQ(cutToBytes(QStringLiteral("aｶb"), 4), QStringLiteral("a"));
    EXPECT_EQ(cutToBytes(QStringLiteral("abc"), 10), QStringLiteral("abc"));
}

TEST(DictationRules, ScoreHasNoPartialCreditAndRatesTruncate)
{
    EXPECT_EQ(score(4, 4), 100);
    EXPECT_EQ(score(3, 3), 99);
    EXPECT_EQ(score(7, 7), 98);
    EXPECT_EQ(score(0, 0), 0);
    EXPECT_EQ(rate(2, 3), QStringLiteral("66%"));
    EXPECT_EQ(rate(1, 0), QStringLiteral("0%"));
}

TEST(DictationRules, MissedCharactersFollowTheLongestCommonSubsequence)
{
    auto marks = [](const char* answer, const char* sentence) {
        QString out;
        for (bool missed : missedCharacters(QString::fromUtf8(answer), QString::fromUtf8(sentence)))
            out += missed ? u'^' : u'.';
        return out;
    };
    EXPECT_EQ(marks("わたしはがくせい", "わたしは学生です"), QStringLiteral("....^^^^"));
    EXPECT_EQ(marks("ありがとう", "ありがとう。"), QStringLiteral(".....^"));
    EXPECT_EQ(marks("", "はい"), QStringLiteral("^^"));
    EXPECT_EQ(marks("HELLO", "hello"), QStringLiteral("....."));
}

TEST(DictationRules, TheLearnerIsToldWhatDiffers)
{
    using D = Difference;
    struct Case {
        const char* answer;
        const char* sentence;
        D difference;
    };
    const Case cases[] = {
        {"私は学生です。", "私は学生です。", D::None},
        {"はじめまして,たなかです.", "はじめまして、たなかです。", D::Punctuation},
        {"はい そうです", "はい、そうです。", D::Punctuation},
        {"ほんとう!", "ほんとう！", D::Punctuation},
        {"わたしはがくせいです。", "私は学生です。", D::Writing},
        {"はじめまして、たなかです。", "初めまして、田中です。", D::Writing},
        {"わたしはがくせいです.", "私は学生です。", D::Writing}, // writing and punctuation both
        {"わたしはせんせいです。", "私は学生です。", D::Words},
        {"私は学生です", "私は先生です。", D::Words},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerDifference(QString::fromUtf8(c.answer), QString::fromUtf8(c.sentence)), c.difference)
            << c.answer;
}
