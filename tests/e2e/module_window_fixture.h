// The real window with its port on the virtual module: the module runs on a pseudo-terminal
// at 115200 baud and its device is the window's demo port.
#pragma once

#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>

#include "../app/window_fixture.h"
#include "serial/serial_comm.h"
#include "sim/virtual_module.h"

namespace qor::test {

class ModuleWindowFixture : public WindowFixture {
  protected:
    static constexpr int kAnswerWaitMs = 3000;

    void SetUp() override {
        WindowFixture::SetUp();
        sim::SimOptions options;
        options.baud = 115200;
        adjustModule(options);
        module = std::make_unique<sim::VirtualModule>(options);
        std::string error;
        ASSERT_TRUE(module->start(&error)) << error;
        app::MainFormOptions windowOptions;
        windowOptions.demoPort = QString::fromStdString(module->devicePath());
        start(windowOptions);
        window->comm().setBaudRate(115200);
    }
    void TearDown() override {
        window.reset();
        module.reset();
        WindowFixture::TearDown();
    }

    // A test fixture's own module options (the K/B form, the record count ...).
    virtual void adjustModule(sim::SimOptions&) {}

    QToolButton* button(const char* name) { return window->findChild<QToolButton*>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    bool loggedIn() const { return window->session().state.LoggedIn; }

    std::unique_ptr<sim::VirtualModule> module;
};

}  // namespace qor::test
