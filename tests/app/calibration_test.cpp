// The calibration page in the real window: sampling and the K/B write refused before the
// login and while the automatic query of the telemetry page runs (the feature alone:
// tests/bms/calibration_feature_test.cpp).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "support/frames.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

class CalibrationTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        start();
        window->session().portOpened();
        logIn();
        window->session().setWriter(
            [this](std::span<const std::uint8_t> b) { written.emplace_back(b.begin(), b.end()); });
    }
    void click(const char* name) { window->findChild<QPushButton*>(name)->click(); }
    void logIn() { window->session().state.LoggedIn = true; }

    std::vector<Bytes> written;
};

TEST_F(CalibrationTest, samplingIsRefusedWhileTheAutomaticQueryRunsOrBeforeLogin) {
    window->session().state.LoggedIn = false;
    for (const char* button : {"B_SampleV", "B_SampleC", "B_WriteKB"}) {
        SCOPED_TRACE(button);
        click(button);
        EXPECT_TRUE(written.empty());
        EXPECT_FALSE(window->session().state.VoltageSampleRequested);
        EXPECT_FALSE(window->session().state.CurrentSampleRequested);
    }
    logIn();
    window->findChild<QCheckBox*>("CB_AutoQuery")->click();
    ASSERT_TRUE(window->findChild<QCheckBox*>("CB_AutoQuery")->isChecked());
    written.clear();
    for (const char* button : {"B_SampleV", "B_SampleC", "B_WriteKB"}) {
        SCOPED_TRACE(button);
        auto* b = window->findChild<QPushButton*>(button);
        EXPECT_FALSE(b->isEnabled()) << "locked while the automatic query runs";
        // The handler's own guard holds also when the button is reached anyway.
        b->setEnabled(true);
        b->click();
        EXPECT_TRUE(written.empty());
        EXPECT_EQ(statusText().trimmed(), "请先关闭自动查询！");
    }
}

}  // namespace
}  // namespace qor::test
