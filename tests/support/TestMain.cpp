// The main of every test binary: a Qt application object (TALVORA_TEST_APP picks the kind)
// around GoogleTest. Test discovery runs the binaries without the tests' environment, so the
// offscreen platform is chosen here when no display is set.
#include <gtest/gtest.h>

#include TALVORA_TEST_APP_HEADER

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TALVORA_TEST_APP app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
