/*
 * Drives the window's one serial link. It owns the SerialComm, hands the protocol session's
 * outgoing frames to it and its received bursts back to the session, and copies both into the
 * frame trace while one is open. loadSettings picks the device and baud rate before the first
 * open. toggle, open and applyDialog change the link and report through the opened, closed and
 * status signals. defaultPort_ holds a device taken only because none was remembered, and
 * retakeDefaultPort picks it again before each open and dialog. makeDialog must run before
 * showDialog or applyDialog, because both dereference dialog_.
 */
#include "app/port_controller.h"

#include <QDialog>
#include <QStringList>

#include "common/data_paths.h"
#include "common/ini_file.h"
#include "protocol/session.h"
#include "serial/baud.h"
#include "serial/comm_form.h"
#include "serial/comm_settings.h"
#include "serial/port_list.h"
#include "serial/serial_comm.h"
#include "widgets/captions.h"
#include "widgets/prompts.h"

namespace qor::app {

PortController::PortController(protocol::ProtocolSession& session, widgets::Prompts& prompts,
                               QString demoPort, QObject* parent)
    : QObject(parent),
      session_(session),
      prompts_(prompts),
      demoPort_(std::move(demoPort)),
      comm_(new serial::SerialComm(this)),
      portSource_(&serial::SystemPorts),
      linkFolder_(QString::fromLatin1(serial::kStableLinkFolder)) {
    // Each outgoing frame is traced as sent before it reaches the port, so the trace keeps the
    // order of writes.
    session_.setWriter([this](std::span<const std::uint8_t> bytes) {
        if (trace_.isOpen()) trace_.write(trace_.line(true, bytes));
        comm_->WriteCommData(bytes.data(), static_cast<quint16>(bytes.size()));
    });
    // The serial component's bursts and device-loss reports come back into receive and lose on
    // this object.
    connect(comm_, &serial::SerialComm::receiveData, this, &PortController::receive);
    connect(comm_, &serial::SerialComm::portLost, this, &PortController::lose);
}

PortController::~PortController() = default;

void PortController::setPortSource(PortSource ports, QString linkFolder) {
    portSource_ = std::move(ports);
    linkFolder_ = std::move(linkFolder);
}

QList<serial::PresentPort> PortController::presentPorts() const {
    // An empty PortSource yields an empty list instead of calling an empty std::function.
    return portSource_ ? portSource_() : QList<serial::PresentPort>{};
}

void PortController::loadSettings() {
    session_.portClosedKeepingLogin();
    const serial::CommSettings settings = serial::ReadCommSettings(common::ParaSetingIniPath());
    // Cleared first so that a demo or remembered device leaves no default for retakeDefaultPort to
    // replace.
    defaultPort_.clear();
    if (!demoPort_.isEmpty()) {
        comm_->setCommName(demoPort_);
    } else if (settings.portRemembered) {
        comm_->setCommName(settings.commset);
    } else {
        // Only this branch records defaultPort_, so only a start with no remembered port lets
        // later opens and dialogs pick a newly present port.
        defaultPort_ = serial::PortToOpen(settings, presentPorts(), linkFolder_);
        comm_->setCommName(defaultPort_);
    }
    comm_->setBaudRate(settings.baudrate);
}

void PortController::retakeDefaultPort() {
    // An adapter plugged in after start-up is found; a device set on the component since
    // (a test, the command line) is left alone.
    if (defaultPort_.isEmpty() || comm_->commName() != defaultPort_) return;
    // A default CommSettings is passed, so the choice rests on the ports present now and the link
    // folder, not on the settings file.
    defaultPort_ = serial::PortToOpen(serial::CommSettings{}, presentPorts(), linkFolder_);
    comm_->setCommName(defaultPort_);
}

serial::TCommForm* PortController::makeDialog(QWidget* parent) {
    // Each call makes a new dialog, and dialog_ keeps only the newest. The Qt parent owns it.
    dialog_ = new serial::TCommForm(parent);
    dialog_->setCurrentBaud(comm_->baudRate());
    connect(dialog_, &QDialog::accepted, this, &PortController::applyDialog);
    return dialog_;
}

void PortController::toggle() {
    // Closing from the tool bar ends the login (portClosed, closed(true)), unlike applyDialog and
    // closeForShutdown, which keep it.
    if (session_.state.PortOpen) {
        comm_->StopComm();
        session_.portClosed();
        emit status(true, widgets::Tr(QOR_TEXT("app", "串口关闭成功！")));
        emit closed(true);
        return;
    }
    open();
}

void PortController::open() {
    // Done before StartComm so that an adapter plugged in since start-up is the one opened.
    retakeDefaultPort();
    QString error;
    if (!comm_->StartComm(&error)) {
        // The hint is added only when no demo device is in use and the port source lists nothing
        // at all.
        if (demoPort_.isEmpty() && presentPorts().isEmpty())
            error += QStringLiteral(" (no serial port found on this computer)");
        emit status(false, error);
        prompts_.error(error);
        return;
    }
    // The session is told only after StartComm succeeds, so a failed open leaves it closed. Trace
    // times count from this open.
    trace_.restartClock();
    session_.portOpened();
    emit opened();
    emit status(true, widgets::Tr(QOR_TEXT("app", "串口打开成功！")));
}

void PortController::showDialog() {
    retakeDefaultPort();
    QStringList extra;
    // The demo's device is passed as an extra choice next to the ports present. The current device
    // is passed as the selection.
    if (!demoPort_.isEmpty()) extra << demoPort_;
    dialog_->setPorts(serial::PortChoices(presentPorts(), linkFolder_, extra), comm_->commName());
    dialog_->open();
}

void PortController::applyDialog() {
    // An open port is closed while the login is kept, and closed(false) tells the window the login
    // did not end.
    if (session_.state.PortOpen) {
        session_.portClosedKeepingLogin();
        comm_->StopComm();
        emit closed(false);
    }
    const QString baudText = dialog_->baudText();
    const QString portName = dialog_->portText();
    comm_->setBaudRate(serial::BaudFromText(baudText, serial::BaudText::Typed));
    comm_->setCommName(portName);
    // The chosen device must not be replaced later by retakeDefaultPort, so the default is
    // forgotten.
    defaultPort_.clear();
    // The demo's pretend module exists only for this run: its device is never remembered.
    QString error;
    // For the demo device only the baud rate is stored; the remembered device in the file stays as
    // it was.
    if (!demoPort_.isEmpty() && portName == demoPort_) {
        common::IniFile settings(common::ParaSetingIniPath());
        settings.load();
        settings.writeString(serial::kCommSection, serial::kCommBaudKey, baudText);
        if (!settings.save()) emit settingsFailure(settings.path(), settings.errorString());
    } else if (!serial::WriteCommSettings(common::ParaSetingIniPath(), portName, baudText,
                                          &error)) {
        emit settingsFailure(common::ParaSetingIniPath(), error);
    }
    // Opens even when saving failed. The retake inside does nothing now that defaultPort_ is
    // empty.
    open();
}

void PortController::closeForShutdown() {
    // No signal is emitted here, so the window learns nothing of this close.
    comm_->StopComm();
    session_.portClosedKeepingLogin();
}

void PortController::addLostHook(std::function<void()> hook) {
    lostHooks_.push_back(std::move(hook));
}

void PortController::lose(const QString& reason) {
    // The order is: end the login, report closed, run each hook in the order added, then put the
    // reason on the status line last.
    session_.portClosed();
    emit closed(true);
    for (const auto& hook : lostHooks_) hook();
    emit status(false, reason);
}

bool PortController::startTrace(const QString& path, QString* error) {
    return trace_.open(path, error);
}

void PortController::receive(const QByteArray& burst) {
    // The burst is traced before the session handles it, so any reply the session writes in
    // response appears after it in the trace.
    if (trace_.isOpen())
        trace_.write(
            trace_.line(false, std::span(reinterpret_cast<const std::uint8_t*>(burst.constData()),
                                         static_cast<std::size_t>(burst.size()))));
    session_.ReceiveData(reinterpret_cast<const std::uint8_t*>(burst.constData()),
                         static_cast<std::size_t>(burst.size()));
}

}  // namespace qor::app
