// Window tests that need two monitors: the offscreen platform is given two,
// the counter's (1024x768) and, to its right, the customer's (800x600).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryFile>

int main(int argc, char **argv)
{
    QTemporaryFile telas;
    if (!telas.open())
        return 2;
    // Without window frames, a window stands exactly where it was put.
    telas.write(R"({"windowFrameMargins": false, "screens": [
        {"name": "caixa", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "cliente", "x": 1024, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    telas.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + telas.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
