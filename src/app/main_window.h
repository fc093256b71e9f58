// The main window: the frame (menus, tool bar with the status line, status bar) and the page
// control with every feature's pages, the three text logs, the bus login, the serial-number
// register, start-up and shut-down. The port, the logs' files and the database panel are
// parts of their own (port_controller.h, log_spill.h, database_panel.h).
#pragma once

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "app/language.h"
#include "app/log_spill.h"
#include "app/monitoring_panel.h"
#include "common/ini_file.h"
#include "protocol/session.h"
#include "serial_numbers/serial_register.h"
#include "widgets/host.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace qor::serial {
class SerialComm;
class TCommForm;
}  // namespace qor::serial

namespace qor::editions {
class TAboutBox;
}

namespace qor::store {
class Forwarder;
}  // namespace qor::store

namespace qor::widgets {
class LogView;
class Prompts;
}  // namespace qor::widgets

namespace qor::app {

class DatabasePanel;
class MonitoringPanel;
class ReadProgressBar;
class PortController;

inline constexpr qint32 kEditionDiscrete = widgets::kEditionDiscrete;
inline constexpr qint32 kEditionStandard3U = widgets::kEditionStandard3U;

struct MainFormOptions {
    // The built-in virtual module's device when --demo runs: the port for this run, listed
    // first in the port dialog and never written into ParaSeting.ini.
    QString demoPort;
    // Folder of ParaRecord.dat and Version.dat; empty = the current directory.
    QString recordFolder;
    // The shared PostgreSQL database (--database, else [Database] url= of ParaSeting.ini);
    // empty: none, and no fourth status-bar panel.
    QString databaseUrl;
    // The MQTT broker and the metrics endpoint; both empty: neither, and no panels for them.
    MonitoringOptions monitoring;
};

class TMainForm : public QMainWindow, public widgets::Host {
    Q_OBJECT

  public:
    // Builds every control; touches no file. start() runs the start-up sequence.
    explicit TMainForm(widgets::Prompts& prompts, MainFormOptions options = {},
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    // Process start after the window exists: the creation handler (formCreate), then the
    // port dialog and the about box (which gives the window its caption).
    void start();

    // ---- what the features are given (widgets::Host)
    protocol::ProtocolSession& session() override { return session_; }
    widgets::Prompts& prompts() override { return prompts_; }
    QString dataDir() const override;
    QString portName() const override;
    QString moduleSerial() const override { return moduleSerial_; }
    void setModuleSerial(const QString& serial) override;
    void setModuleVersion(const QString& version) override;
    qint32 Edition() const override { return edition_; }
    bool MaintenanceView() const override { return maintenanceView_; }
    void setEdition(qint32 edition) override;
    void setMaintenanceView(bool on) override { maintenanceView_ = on; }
    QWidget* controlRoot() override { return this; }
    void addPortLostHook(std::function<void()> hook) override;
    void addPortOpenedHook(std::function<void()> hook) override;
    // Called at shut-down right after the port is closed: recording files are closed here.
    void addCloseHook(std::function<void()> hook) override;
    // Start-up step 9, once the edition is known (edition 0 or 1 only): edition-dependent
    // controls and the calibration grids' pre-fill.
    void addEditionHook(std::function<void(qint32 edition)> hook) override;
    void provideService(std::type_index type, void* service) override;
    void* findService(std::type_index type) const override;
    void setPageFiles(QWidget* page, std::function<void()> save,
                      std::function<void()> load) override;

    // --trace FILE: every burst sent and received goes into FILE; false with the system's
    // reason when it cannot be written.
    bool startTrace(const QString& path, QString* error);
    serial::SerialComm& comm();
    serial_numbers::SerialRegister& serialRegister() { return serialRegister_; }
    const QString& demoPort() const { return options_.demoPort; }

    // ---- pages
    QTabWidget* pageControl() const { return pcAll_; }
    // The page of PC_All with this objectName, or nullptr. Each page sits in a scroll area
    // of its own (its tab's widget); these name and show pages, never their scroll areas.
    QWidget* page(const QString& objectName) const;
    // The page in front.
    QWidget* currentPage() const;
    // Brings the tab of `page` to the front; false when it is no page of PC_All.
    bool showPage(QWidget* page);

    // ---- status line and logs
    void ShowStatus(const QColor& colour, const QString& text);
    void ShowStatus(bool success, const QString& text) override;
    void ShowExtStatus(const QColor& colour, const QString& text);
    // One time-stamped line in RE_Info, green for success, else the failure colour; spills
    // RE_Info into the dated "Information.txt" file when it holds more than 20 lines.
    void AddResultLine(const QString& fileText, const QString& shownText, bool success);
    void AddResultLine(const QString& text, bool success) { AddResultLine(text, text, success); }
    // A line already formatted by its writer (a module's own message) with the same spill.
    void appendResultLog(const common::LogLine& line, const QColor& colour) override;
    // Appends the view's text to the dated file with that suffix. True when written or
    // when there was nothing to write.
    bool SaveLog(widgets::LogView* view, QStringView suffix);
    widgets::LogView* resultLog() const { return reInfo_; }
    widgets::LogView* extLog() const { return reExtInfo_; }
    widgets::LogView* commDataLog() const { return reCommData_; }
    QLabel* statusLine() const { return lInfo_; }
    // The fourth status-bar panel: the shared database's state; nullptr without a server.
    QLabel* databasePanel() const;
    // The progress of a long read, in the status bar while one runs.
    ReadProgressBar* readProgress() const { return readProgress_; }
    // The forwarder to the shared database; nullptr without one (or with a refused URL).
    store::Forwarder* forwarder() const;
    // The MQTT and metrics panels; nullptr when neither is configured.
    MonitoringPanel* monitoring() const { return monitoring_.get(); }

    // ---- handlers
    void TB_SaveClick();
    void TB_LoadClick();
    void TB_COMSwitchClick();
    void TB_LOGClick();
    void TB_ExitClick();
    void M_ExitClick();
    void M_HelpClick();
    void M_SetCOMClick();
    // TeEffectButton1 of the port dialog: apply, save, open.
    void applyCommForm();
    void PM_SaveInfoClick();
    void PM_SaveCommDataClick();
    void Comm1ReceiveData(const QByteArray& burst);
    void commPortLost(const QString& reason);
    // The close handler; runs once (the window's close event calls it).
    void FormClose();

    serial::TCommForm* commForm() const;
    editions::TAboutBox* aboutBox() const { return aboutBox_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    // The language menu: the ticked entry follows the language in use.
    void showLanguage();
    // A language entry: applied at once, then remembered in ParaSeting.ini.
    void chooseLanguage(Language language);
    void buildToolBar();
    void buildPages();
    void buildStatusBar();
    // Before the features: the forwarder they find through the host (not started yet).
    void setUpDatabase();
    void setUpMonitoring();
    // After the pages: the record transfers' progress into the status bar.
    void wireReadProgress();
    void wireSession();
    void wirePort();
    void formCreate();
    void setPortButton(bool open);
    void setLoginButton(bool loggedIn);
    // A settings file that could not be written, in the error box with the system's reason.
    void reportSettingsFailure(const QString& path, const QString& reason);
    void reportSettingsFailure(const common::IniFile& settings);
    QWidget* makeInfoPage();
    QWidget* makeExtCommPage();

    widgets::Prompts& prompts_;
    MainFormOptions options_;
    protocol::ProtocolSession session_;
    std::unique_ptr<PortController> port_;
    ReadProgressBar* readProgress_ = nullptr;
    serial_numbers::SerialRegister serialRegister_;
    LogSpill logSpill_;
    qint32 edition_ = 0;
    bool maintenanceView_ = false;
    bool closed_ = false;

    QToolButton* tbSave_ = nullptr;
    QToolButton* tbLoad_ = nullptr;
    QToolButton* tbExit_ = nullptr;
    QToolButton* tbComSwitch_ = nullptr;
    QToolButton* tbLog_ = nullptr;
    QAction* langZh_ = nullptr;
    QAction* langEn_ = nullptr;
    QLabel* lInfo_ = nullptr;
    QLabel* version1_ = nullptr;
    QComboBox* cbModuleAddr_ = nullptr;
    QTabWidget* pcAll_ = nullptr;
    QWidget* tsExtComm_ = nullptr;
    QTableWidget* sgSerialNum_ = nullptr;
    widgets::LogView* reInfo_ = nullptr;
    widgets::LogView* reExtInfo_ = nullptr;
    widgets::LogView* reCommData_ = nullptr;
    QList<QLabel*> statusPanels_;
    std::unique_ptr<DatabasePanel> database_;
    std::unique_ptr<MonitoringPanel> monitoring_;
    QString moduleSerial_;  // the module's serial number as last read on this port

    editions::TAboutBox* aboutBox_ = nullptr;

    std::vector<std::function<void()>> closeHooks_;
    std::vector<std::function<void(qint32)>> editionHooks_;
    std::map<std::type_index, void*> services_;
    struct PageFiles {
        QWidget* page;
        std::function<void()> save;
        std::function<void()> load;
    };
    std::vector<PageFiles> pageFiles_;
};

}  // namespace qor::app
