#pragma once
// The fixture of the audio tests: the engine on a virtual clock, the mixer at its starting
// levels, a temporary folder.
#include "SoundFiles.h"

#include "support/Clock.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talvora::audio::test {

class VirtualClockTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString tempPath(const QString& name) const { return m_dir.filePath(name); }

    VirtualClock m_clock;
    QTemporaryDir m_dir;
};

} // namespace talvora::audio::test
