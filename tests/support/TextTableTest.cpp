#include "support/TextTable.h"

#include <gtest/gtest.h>

using namespace talvora;

TEST(TextTable, DeciphersEntries)
{
    TextTable::fill();
    EXPECT_TRUE(TextTable::isFilled());
    EXPECT_EQ(tx(Text::ProductTitle), QStringLiteral("Talvora 日语口语伴读"));
}
