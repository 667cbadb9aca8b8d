#pragma once

#include "SimBackend.h"
#include "gol/gol.h"
#include "rf_test/RfTestDlg.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

// What a GUI benchmark runs in: the offscreen platform unless one is chosen, the application
// with the tool's shared context, a temporary working folder for the files the tool writes,
// and the RF test dialog over the simulated board, started as the main window starts it.
class GuiBench
{
public:
    GuiBench(int &argc, char **argv) : app((offscreenByDefault(), argc), argv)
    {
        QDir::setCurrent(work.path());
        gol::init(&app);
        dialog_ = std::make_unique<RfTestDlg>(nullptr, std::make_shared<SimBackend>());
        dialog_->initFace();
    }

    RfTestDlg &dialog() { return *dialog_; }

private:
    static void offscreenByDefault()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }

    QApplication app;
    QTemporaryDir work;
    std::unique_ptr<RfTestDlg> dialog_;
};
