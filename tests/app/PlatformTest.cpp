#include "app/Platform.h"

#include <gtest/gtest.h>

using namespace talvora;

TEST(Platform, TraditionalChineseLocales)
{
    struct Case {
        const char* name;
        bool expected;
    };
    const Case cases[] = {{"zh_TW", true}, {"zh_HK", true}, {"zh_CN", false}, {"zh_SG", false},
                          {"ja_JP", false}, {"en_US", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isTraditionalChineseLocale(QLocale(QString::fromLatin1(c.name))), c.expected) << c.name;
}

TEST(Platform, NoWindowEffectsOffscreen)
{
    EXPECT_FALSE(windowEffectsSupported());
}
