#include "support/MapBytes.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Widget tests need no display unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and recovery copies go to a folder of the run, never the user's.
    const TempDir home;
    qputenv("XDG_DATA_HOME", (home.path / "data").c_str());
    qputenv("XDG_CONFIG_HOME", (home.path / "config").c_str());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
