#pragma once
// A copy of the built program folder per test (settings removed), and the program's
// shell hooks: nothing opened, errors collected, every question answered yes.
#include "app/Program.h"
#include "reader/MainMenu.h"
#include "support/TextTable.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace talvora::testing {

struct ProgramFixture : ::testing::Test {
    QTemporaryDir dir;
    QString programDir = dir.path() + u'/';
    QStringList errors;

    void SetUp() override
    {
        QProcess cp;
        cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(TALVORA_DIST "/."), dir.path()});
        ASSERT_TRUE(cp.waitForFinished(60000) && cp.exitCode() == 0);
        QFile::remove(programDir + tx(Text::SettingsFileName));
    }
    Shell shell()
    {
        return {[](const QString&) {}, [this](const QString& m) { errors.append(m); }, [](const QString&) { return true; },
                [](const QString&) {}};
    }
};

} // namespace talvora::testing
