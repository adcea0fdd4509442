#include "AudioTestSupport.h"

#include "audio/Mixer.h"

namespace talvora::audio::test {

void VirtualClockTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    Clock::setInstance(&m_clock);
    mixer() = Mixer();
}

void VirtualClockTest::TearDown()
{
    // Let the engine go to sleep on this clock before the clock goes.
    m_clock.advance(50);
    Clock::setInstance(nullptr);
}

} // namespace talvora::audio::test
