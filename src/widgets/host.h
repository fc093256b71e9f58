// What a feature is given when it installs itself: the protocol session, the prompts, the
// status line and result log, the data folder, the edition and maintenance-view state, and
// the hooks of the window's life (port lost, close, start-up). The main window implements
// it, and a feature installs itself through any other implementation just the same. Features
// never see the window or each other.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "common/dated_log.h"
#include "protocol/session.h"
#include "widgets/prompts.h"

namespace qor::widgets {

// Edition values of Version.dat byte 0.
inline constexpr qint32 kEditionDiscrete = 0;    // "分立式BMS"
inline constexpr qint32 kEditionStandard3U = 1;  // "标准3U"

class Host {
  public:
    virtual ~Host() = default;

    virtual protocol::ProtocolSession& session() = 0;
    virtual Prompts& prompts() = 0;

    // The status line: success colour when `success`, failure colour otherwise.
    virtual void ShowStatus(bool success, const QString& text) = 0;
    // One finished line (time stamp already in front) at the end of the result log, as plain
    // text, in that colour: the view shows `line.shown`, the log files get `line.file`.
    virtual void appendResultLog(const common::LogLine& line, const QColor& colour) = 0;

    // Folder of the settings, logs, records and database of this run.
    virtual QString dataDir() const = 0;
    // The serial device of the port (what rows sent to a shared database are tagged with);
    // empty when not known.
    virtual QString portName() const { return {}; }
    // The serial number the module on the port last answered with (0x90); empty until one is
    // read after the port was opened. Rows sent to a shared database carry it.
    virtual QString moduleSerial() const { return {}; }
    virtual void setModuleSerial(const QString& serial) { (void)serial; }
    // The module's version as the system page shows it ("1.2.3 2014.12.05"), after each
    // version answer.
    virtual void setModuleVersion(const QString& version) { (void)version; }
    // Edition (Version.dat byte 0) and whether the maintenance view is shown.
    virtual qint32 Edition() const = 0;
    virtual bool MaintenanceView() const = 0;
    // A new edition: written to byte 0 of Version.dat, shown in Version1, then the edition
    // hooks run with it.
    virtual void setEdition(qint32 edition) = 0;
    // The flag only; the caller applies the view.
    virtual void setMaintenanceView(bool on) = 0;

    // The widget below which the controls of every page live (by objectName): the views and
    // the automatic-query lock work on it.
    virtual QWidget* controlRoot() = 0;

    // The serial device went away and the port was closed: end what runs on its own (the
    // automatic query, the periodic ADC reading) as if its box were unticked.
    virtual void addPortLostHook(std::function<void()> hook) = 0;
    // The port was opened (another module may hang on it now).
    virtual void addPortOpenedHook(std::function<void()> hook) = 0;
    // Shut-down, right after the port was closed: close recording files.
    virtual void addCloseHook(std::function<void()> hook) = 0;
    // What "保存数据" (TB_Save) and "导入数据" (TB_Load) do while `page` is the page in front;
    // on a page without them the buttons do nothing.
    virtual void setPageFiles(QWidget* page, std::function<void()> save,
                              std::function<void()> load) = 0;
    // Start-up, once the edition is known (called with edition 0 or 1 only).
    virtual void addEditionHook(std::function<void(qint32 edition)> hook) = 0;

    // A service one feature offers to the features installed after it, one object per type
    // (the telemetry service, whose sampling hooks the calibration page uses). The object
    // lives as long as the feature's pages. `find` gives nullptr when no feature offered one.
    template <class T>
    void provide(T& service) {
        provideService(std::type_index(typeid(T)), &service);
    }
    template <class T>
    T* find() const {
        return static_cast<T*>(findService(std::type_index(typeid(T))));
    }

  protected:
    virtual void provideService(std::type_index type, void* service) = 0;
    virtual void* findService(std::type_index type) const = 0;
};

// What a feature hands back: its pages, each with the objectName of its place in the page
// control. A feature without pages returns none.
struct FeaturePages {
    std::vector<QWidget*> pages;
};

using FeatureFactory = FeaturePages (*)(Host& host);

}  // namespace qor::widgets
