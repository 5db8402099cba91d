// Widgets need a QApplication before anything in a test program makes a
// core application; without a display it draws off screen. A test program
// that shows widgets registers this environment once.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

namespace testwidgets {

class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            static int argc = 1;
            static char name[] = "morvetin_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};

}  // namespace testwidgets
