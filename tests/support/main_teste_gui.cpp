// Window tests need a widget application; they run headless (offscreen), on
// the smallest screen a counter has, 1024×768.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryFile>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen screen is 800×600 unless a file describes another.
    QTemporaryFile tela;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && tela.open()) {
        tela.write(R"({"screens": [{"name": "balcao", "x": 0, "y": 0, "width": 1024, "height": 768}]})");
        tela.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + tela.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
