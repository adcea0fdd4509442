// The hover hints come quickly and stay long enough to read, whatever skin is on.
#include "reader/HintTimings.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

using namespace talvora;

TEST(HintTimings, HintsComeAfterTheirPausesUnderEverySkin)
{
    useHintTimings();
    useHintTimings(); // a second session changes nothing
    for (const char* styleSheet : {"", "QWidget { color: rgb(0, 64, 64); }"}) {
        qApp->setStyleSheet(QString::fromLatin1(styleSheet));
        const QStyle* style = QApplication::style();
        EXPECT_EQ(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), kHintPauseMs) << styleSheet;
        EXPECT_EQ(style->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), kHintShortPauseMs) << styleSheet;
    }
    qApp->setStyleSheet(QString());
}
