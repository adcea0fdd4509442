// The page setup keeps each margin within the range the program offers, whatever the
// dialog was given.
#include "tools/print/DocumentPrinter.h"

#include <gtest/gtest.h>

using namespace talvora;

TEST(DocumentPrinter, PageSetupMarginsStayWithinZeroToFiftyMillimetres)
{
    struct Case {
        QMarginsF typed;
        QMarginsF kept;
    };
    const Case cases[] = {
        {{25, 25, 25, 25}, {25, 25, 25, 25}},
        {{0, 10, 50, 30}, {0, 10, 50, 30}},
        {{80, 25, 25, 51}, {50, 25, 25, 50}},
        {{60, 60, 60, 60}, {50, 50, 50, 50}},
    };
    for (const Case& c : cases) {
        DocumentPrinter printer;
        printer.askPageSetup = [&c](QPrinter& p, QWidget*) {
            p.setPageMargins(c.typed, QPageLayout::Millimeter);
            return true;
        };
        printer.pageSetup(nullptr);
        const QMarginsF kept = printer.printer().pageLayout().margins(QPageLayout::Millimeter);
        EXPECT_NEAR(kept.left(), c.kept.left(), 0.1);
        EXPECT_NEAR(kept.top(), c.kept.top(), 0.1);
        EXPECT_NEAR(kept.right(), c.kept.right(), 0.1);
        EXPECT_NEAR(kept.bottom(), c.kept.bottom(), 0.1);
    }
}
