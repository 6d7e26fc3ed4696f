/*
 * Configures the platform plugins before QApplication is constructed, then runs the event loop.
 */
#include "ui/startup_sequence.h"

#include <QApplication>

int main(int argc, char** argv) {
    StartupSequence::configure_platform_plugins(argc, argv);
    QApplication app(argc, argv);
    StartupSequence startup;
    startup.start();
    return app.exec();
}
