// A Host for testing one feature without the main window: a real protocol session whose
// writes are captured and whose input the test feeds, scripted prompts, the status line and
// result log as records, a fresh data folder, the edition and maintenance-view flags, a
// plain control root holding the installed pages, and hooks the test fires itself.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <typeindex>
#include <vector>

#include "protocol/session.h"
#include "support/scripted_prompts.h"
#include "widgets/host.h"

class QStackedLayout;

namespace qor::test {

class TestHost final : public widgets::Host {
  public:
    // One line of the status line: the colour it asked for (success or failure) and its text.
    struct Status {
        bool success = false;
        QString text;
    };
    // One line of the result log as the feature handed it over: `line` as shown, `file` as
    // its log file gets it.
    struct LogLine {
        QString line;
        QColor colour;
        QString file;
    };

    // Makes a fresh data folder and sets it as the process's data folder until destruction
    // (features also reach it through the data paths, not only through dataDir()).
    TestHost();
    ~TestHost() override;
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Installs a feature: its pages go below the control root, the first one in front.
    std::vector<QWidget*> install(widgets::FeatureFactory feature);
    // The installed page with that objectName, or nullptr.
    QWidget* page(const QString& objectName) const;
    // Brings an installed page to the front (the others are hidden, as in a page control).
    void showPage(QWidget* page);
    // The control below the root with that objectName, or nullptr.
    template <class T = QWidget>
    T* control(const QString& name) const {
        return root_->findChild<T*>(name);
    }

    // ---- the session's line
    // Feeds one burst to the session as the serial port's receive path does.
    void receive(std::span<const std::uint8_t> bytes);
    // Every write of the session, one entry per write.
    std::vector<std::vector<std::uint8_t>> written;

    // ---- what the features said
    ScriptedPrompts& scriptedPrompts() { return prompts_; }
    // Every status line in order; statusText() is the last one (empty when there was none).
    std::vector<Status> statuses;
    QString statusText() const { return statuses.empty() ? QString() : statuses.back().text; }
    bool statusSuccess() const { return !statuses.empty() && statuses.back().success; }
    void clearStatus() { statuses.clear(); }
    std::vector<LogLine> resultLog;

    // ---- the window's life, fired by the test
    // Start-up as the window runs it for the features: the start folders in the data folder,
    // then the edition hooks with Edition() when it is 0 or 1.
    void startUp();
    // The port went away: the session closes the port, then the port-lost hooks run.
    void firePortLost();
    // The port was opened: the port-opened hooks run.
    void firePortOpened();
    // Shut-down: the session closes the port keeping the login, then the close hooks run.
    void fireClose();
    // What "保存数据" and "导入数据" do while `page` is in front.
    void saveFiles(QWidget* page);
    void loadFiles(QWidget* page);

    // ---- widgets::Host
    protocol::ProtocolSession& session() override { return session_; }
    widgets::Prompts& prompts() override { return prompts_; }
    void ShowStatus(bool success, const QString& text) override;
    void appendResultLog(const common::LogLine& line, const QColor& colour) override;
    QString dataDir() const override { return dataDir_; }
    QString moduleSerial() const override { return moduleSerial_; }
    void setModuleSerial(const QString& serial) override { moduleSerial_ = serial; }
    qint32 Edition() const override { return edition_; }
    bool MaintenanceView() const override { return maintenanceView_; }
    // Only the flag and the edition hooks: Version.dat is the window's.
    void setEdition(qint32 edition) override;
    void setMaintenanceView(bool on) override { maintenanceView_ = on; }
    QWidget* controlRoot() override { return root_.get(); }
    void addPortLostHook(std::function<void()> hook) override;
    void addPortOpenedHook(std::function<void()> hook) override;
    void addCloseHook(std::function<void()> hook) override;
    void setPageFiles(QWidget* page, std::function<void()> save,
                      std::function<void()> load) override;
    void addEditionHook(std::function<void(qint32 edition)> hook) override;

  protected:
    void provideService(std::type_index type, void* service) override;
    void* findService(std::type_index type) const override;

  private:
    struct PageFiles {
        QWidget* page;
        std::function<void()> save;
        std::function<void()> load;
    };

    ScriptedPrompts prompts_;
    protocol::ProtocolSession session_;
    QString dataDir_;
    QString moduleSerial_;
    qint32 edition_ = widgets::kEditionDiscrete;
    bool maintenanceView_ = false;
    std::unique_ptr<QWidget> root_;
    QStackedLayout* pages_ = nullptr;
    std::vector<std::function<void()>> portLostHooks_;
    std::vector<std::function<void()>> portOpenedHooks_;
    std::vector<std::function<void()>> closeHooks_;
    std::vector<std::function<void(qint32)>> editionHooks_;
    std::vector<PageFiles> pageFiles_;
    std::map<std::type_index, void*> services_;
};

}  // namespace qor::test
