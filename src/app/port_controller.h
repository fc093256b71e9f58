// The window's serial port: opening and closing it from the tool bar, the port dialog and the
// settings it writes, the bursts it receives (into the protocol session) and the device going
// away. The window shows what it reports on the tool bar and the status line.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "serial/frame_trace.h"

namespace qor::protocol {
class ProtocolSession;
}

namespace qor::serial {
class SerialComm;
class TCommForm;
struct PresentPort;
}  // namespace qor::serial

namespace qor::widgets {
class Prompts;
}

namespace qor::app {

class PortController : public QObject {
    Q_OBJECT

  public:
    // `demoPort`: the built-in virtual module's device of a --demo run (empty otherwise): the
    // port of this run, listed first in the dialog and never written into ParaSeting.ini.
    PortController(protocol::ProtocolSession& session, widgets::Prompts& prompts, QString demoPort,
                   QObject* parent = nullptr);
    ~PortController() override;

    serial::SerialComm& comm() { return *comm_; }
    const serial::SerialComm& comm() const { return *comm_; }
    const QString& demoPort() const { return demoPort_; }
    // The port dialog; nullptr until makeDialog().
    serial::TCommForm* dialog() const { return dialog_; }

    // Where the serial ports present come from (the system's and /dev/serial/by-id unless
    // set): tests give a fixed list and a folder of links.
    using PortSource = std::function<QList<serial::PresentPort>()>;
    void setPortSource(PortSource ports, QString linkFolder);

    // Start-up: the port stays closed (a login is kept as it was); the device and baud rate
    // come from ParaSeting.ini, the device from the demo instead when it runs. With no port
    // remembered, the first port present is taken (serial::PortToOpen) and taken again from
    // the ports present at each open and dialog, until a port is set or chosen.
    void loadSettings();
    // The port dialog below `parent`, showing the current baud rate; accepting it applies it.
    serial::TCommForm* makeDialog(QWidget* parent);

    // TB_COMSwitch: closes an open port (ending the login), otherwise opens it.
    void toggle();
    // StartComm with the current device and baud rate; a failure shows the serial layer's text
    // (which names the device) in the error box and on the status line in the failure colour,
    // saying also when no serial port is present at all, and leaves everything closed.
    void open();
    // M_SetCOM: the dialog with the ports there are (the demo's device first), each with its
    // stable links and what the system tells about it.
    void showDialog();
    // The dialog's TeEffectButton1: closes an open port (keeping the login), takes the device
    // and baud rate, remembers them in ParaSeting.ini (the path of the chosen entry, a device
    // or a stable link) and opens the port.
    void applyDialog();
    // Shut-down: the port closes, the login is kept as it was.
    void closeForShutdown();

    // Writes every burst sent and received into `path` from now on, as the verbs' --trace
    // does; false with the system's reason when the file cannot be written.
    bool startTrace(const QString& path, QString* error);
    const serial::FrameTrace& trace() const { return trace_; }

    // Run after the device went away and the port was closed.
    void addLostHook(std::function<void()> hook);

    // The device went away (also what the serial component reports).
    void lose(const QString& reason);
    // One received burst into the session.
    void receive(const QByteArray& burst);

  signals:
    void opened();
    // `loginEnded`: the session's login ended with the port.
    void closed(bool loginEnded);
    // A line for the status line.
    void status(bool success, const QString& text);
    // ParaSeting.ini could not be written.
    void settingsFailure(const QString& path, const QString& reason);

  private:
    QList<serial::PresentPort> presentPorts() const;
    // With no port remembered and the device still the one taken for it: the one to take now.
    void retakeDefaultPort();

    protocol::ProtocolSession& session_;
    widgets::Prompts& prompts_;
    QString demoPort_;
    serial::SerialComm* comm_ = nullptr;
    serial::TCommForm* dialog_ = nullptr;
    PortSource portSource_;
    QString linkFolder_;
    // The device taken because none is remembered; empty once one is (settings, demo, dialog).
    QString defaultPort_;
    std::vector<std::function<void()>> lostHooks_;
    serial::FrameTrace trace_;
};

}  // namespace qor::app
