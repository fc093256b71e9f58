/*
 * Builds and runs the program's main window. It is also the host the features install themselves
 * into: each feature's factory registers services, hooks and per-page save/load actions with the
 * window and hands back its pages, which are placed as tabs in the order of kPages. The
 * constructor's order matters: the forwarder is provided before the features are installed, and
 * the read-progress wiring and the monitoring panel look up services that the features provided.
 * start() then runs formCreate (folders, serial settings, the serial-number register, records and
 * the edition), starts the forwarder and builds the dialogs. Closing runs FormClose once, which
 * closes the port, runs the close hooks, saves the three logs and writes the serial-number grid
 * back into ParaSeting.ini.
 */
#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_log.h"
#include "app/database_panel.h"
#include "app/language.h"
#include "app/port_controller.h"
#include "app/read_progress_bar.h"
#include "app/record_files.h"
#include "app/tool_images.h"
#include "bms/adc_feature.h"
#include "bms/calibration_feature.h"
#include "bms/parameter_feature.h"
#include "bms/protection_feature.h"
#include "bms/system_control_feature.h"
#include "common/data_paths.h"
#include "common/ini_file.h"
#include "editions/about_box.h"
#include "editions/editions_feature.h"
#include "editions/startup_view.h"
#include "records/records_feature.h"
#include "serial/serial_comm.h"
#include "store/forwarder.h"
#include "telemetry/telemetry_feature.h"
#include "telemetry/telemetry_service.h"
#include "trends/trends_feature.h"
#include "widgets/accessible_names.h"
#include "widgets/captions.h"
#include "widgets/colours.h"
#include "widgets/elided_label.h"
#include "widgets/log_view.h"
#include "widgets/page_scroller.h"
#include "widgets/prompts.h"
#include "widgets/reading_order.h"

namespace qor::app {
namespace {

// The features in the order they install themselves (a feature finds the services of those
// before it); each registers its handlers and hooks and hands back its pages.
constexpr widgets::FeatureFactory kFeatures[] = {
    &telemetry::MakeTelemetryFeature,
    &bms::MakeParametersFeature,
    &bms::MakeCalibrationFeature,
    &bms::MakeProtectionFeature,
    &bms::MakeSystemControlFeature,
    &editions::MakeEditionsFeature,
    &bms::MakeAdcFeature,
    &records::MakeRecordsFeature,
    &trends::MakeTrendsFeature,
};

// The window's own page; every other page comes from a feature.
constexpr char kInfoPage[] = "TS_Info";

// One tab of PC_All: the page's objectName and its caption.
struct PageDef {
    const char* objectName;
    const char* caption;  // source text in the "app" context
};

// The pages of PC_All in their order.
constexpr PageDef kPages[] = {
    {"TS_TSBS", QOR_TRANSLATE_NOOP("app", "   遥测    ")},
    {"TS_TBMS", QOR_TRANSLATE_NOOP("app", "遥调")},
    {"TS_AutoQuery", QOR_TRANSLATE_NOOP("app", "    自动查询    ")},
    {"TS_Trend", QOR_TRANSLATE_NOOP("app", "    曲线图显示   ")},
    {"TS_HisAlarm", QOR_TRANSLATE_NOOP("app", "历史告警")},
    {"TS_AutoTSBSData", QOR_TRANSLATE_NOOP("app", "自动保存TSBS数据")},
    {"TS_Adjust", QOR_TRANSLATE_NOOP("app", "    校准模块    ")},
    {"TS_Monitor", QOR_TRANSLATE_NOOP("app", "    系统控制    ")},
    {kInfoPage, QOR_TRANSLATE_NOOP("app", "通信信息")},
    {"TS_TADC", QOR_TRANSLATE_NOOP("app", "    ADC参数    ")},
};

// Fixed widths of the first two status-bar panels; the third takes the rest.
constexpr int kFirstPanelWidth = 450;
constexpr int kSecondPanelWidth = 200;
constexpr TrText kStatusNotice = QOR_TEXT("app", "提示：打开串口并注册后即可与模块通讯");

// Any edition other than the two known ones gives an empty source text for the version label.
TrText EditionName(qint32 edition) {
    if (edition == kEditionStandard3U) return QOR_TEXT("app", "标准3U");
    if (edition == kEditionDiscrete) return QOR_TEXT("app", "分立式BMS");
    return {"app", ""};
}

// A tool button with its caption below a 32×32 icon taken from ToolImageIcon by image index, at
// least 64 pixels wide.
QToolButton* MakeToolButton(QWidget* parent, const char* name, TrText caption, TrText hint,
                            int image) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    widgets::SetText(button, caption);
    widgets::SetToolTip(button, hint);
    button->setIcon(ToolImageIcon(image));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(64);
    // Reached with Tab like every other button, so the keyboard can open the port and log in.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

TMainForm::TMainForm(widgets::Prompts& prompts, MainFormOptions options, QWidget* parent)
    : QMainWindow(parent),
      prompts_(prompts),
      options_(std::move(options)),
      port_(std::make_unique<PortController>(session_, prompts_, options_.demoPort)),
      logSpill_([this](const QString& failure) { ShowStatus(false, failure); }) {
    setObjectName(QStringLiteral("TMainForm"));
    resize(1024, 740);
    // The status bar is built before setUpDatabase, so the database panel lands after its three
    // panels. buildPages comes after setUpDatabase so the forwarder is already provided, and
    // wireReadProgress and setUpMonitoring come after buildPages because they look up services the
    // features provide.
    buildMenus();
    buildToolBar();
    buildStatusBar();
    wireSession();
    wirePort();
    setUpDatabase();
    buildPages();
    wireReadProgress();
    setUpMonitoring();
}

TMainForm::~TMainForm() = default;

void TMainForm::setUpDatabase() {
    // The shared database's state, after the three panels; made only with a server.
    if (options_.databaseUrl.isEmpty()) return;
    database_ = std::make_unique<DatabasePanel>(statusBar(), options_.databaseUrl, dataDir());
    // The forwarder is offered as a service only when the panel has one.
    if (store::Forwarder* forwarder = database_->forwarder()) provide(*forwarder);
}

void TMainForm::setUpMonitoring() {
    // After the database's panel, fed by the telemetry service the pages installed.
    const MonitoringOptions& o = options_.monitoring;
    // With neither an MQTT URL nor a metrics address there is no panel, and every monitoring_ call
    // in this window is skipped.
    if (o.mqttUrl.isEmpty() && o.metricsListen.isEmpty()) return;
    monitoring_ = std::make_unique<MonitoringPanel>(statusBar(), o, session_);
    // Without a telemetry service the panel exists but is not attached to one.
    if (auto* service = static_cast<widgets::Host*>(this)->find<telemetry::TelemetryService>())
        monitoring_->attach(*service);
}

void TMainForm::setModuleSerial(const QString& serial) {
    // Kept even without monitoring; it is cleared again whenever a port opens.
    moduleSerial_ = serial;
    if (monitoring_) monitoring_->setSerialNumber(serial);
}

void TMainForm::setModuleVersion(const QString& version) {
    if (monitoring_) monitoring_->setVersion(version);
}

QLabel* TMainForm::databasePanel() const {
    return database_ ? database_->label() : nullptr;
}

store::Forwarder* TMainForm::forwarder() const {
    return database_ ? database_->forwarder() : nullptr;
}

bool TMainForm::startTrace(const QString& path, QString* error) {
    return port_->startTrace(path, error);
}

serial::SerialComm& TMainForm::comm() {
    return port_->comm();
}

serial::TCommForm* TMainForm::commForm() const {
    return port_->dialog();
}

QString TMainForm::portName() const {
    return port_->comm().commName();
}

void TMainForm::buildToolBar() {
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // With its view action disabled, the toolbar cannot be hidden from the context menu.
    toolBar->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, toolBar);

    // One plain container, so that hiding and showing its children by objectName works
    // like on any other widget.
    auto* strip = new QWidget(toolBar);
    strip->setObjectName(QStringLiteral("ToolStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);

    tbSave_ = MakeToolButton(strip, "TB_Save", QOR_TEXT("app", "保存数据"),
                             QOR_TEXT("app", "保存数据"), kImageSave);
    tbLoad_ = MakeToolButton(strip, "TB_Load", QOR_TEXT("app", "导入数据"),
                             QOR_TEXT("app", "导入数据"), kImageLoad);
    tbExit_ = MakeToolButton(strip, "TB_Exit", QOR_TEXT("app", "退出系统"),
                             QOR_TEXT("app", "退出系统"), kImageExit);
    tbComSwitch_ = MakeToolButton(strip, "TB_COMSwitch", QOR_TEXT("app", "打开串口"),
                                  QOR_TEXT("app", "打开/关闭串口"), kImagePortClosed);
    tbLog_ = MakeToolButton(strip, "TB_LOG", QOR_TEXT("app", "注册"), QOR_TEXT("app", "注册/断开"),
                            kImageLoggedOut);
    for (QToolButton* b : {tbSave_, tbLoad_, tbExit_, tbComSwitch_, tbLog_}) row->addWidget(b);
    connect(tbSave_, &QToolButton::clicked, this, &TMainForm::TB_SaveClick);
    connect(tbLoad_, &QToolButton::clicked, this, &TMainForm::TB_LoadClick);
    connect(tbExit_, &QToolButton::clicked, this, &TMainForm::TB_ExitClick);
    connect(tbComSwitch_, &QToolButton::clicked, this, &TMainForm::TB_COMSwitchClick);
    connect(tbLog_, &QToolButton::clicked, this, &TMainForm::TB_LOGClick);
    row->addSpacing(12);

    auto* hintCaption = new QLabel(strip);
    widgets::SetText(hintCaption, QOR_TEXT("app", "温馨提示："));
    hintCaption->setObjectName(QStringLiteral("TeLabel_Hint"));
    row->addWidget(hintCaption);
    lInfo_ = new QLabel(strip);
    lInfo_->setObjectName(QStringLiteral("L_Info"));
    // Hidden until the first ShowStatus. Retaining its size while hidden keeps the labels after it
    // from moving when it appears.
    lInfo_->setFixedSize(380, 28);
    lInfo_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lInfo_->setTextFormat(Qt::PlainText);
    // The background is filled from the Window role, so the colour ShowStatus puts there shows
    // behind the text.
    lInfo_->setAutoFillBackground(true);
    lInfo_->setBackgroundRole(QPalette::Window);
    QPalette palette = lInfo_->palette();
    palette.setColor(QPalette::Window, widgets::kSkyBlue);
    lInfo_->setPalette(palette);
    QSizePolicy keepPlace = lInfo_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    lInfo_->setSizePolicy(keepPlace);
    lInfo_->hide();
    row->addWidget(lInfo_);
    row->addSpacing(12);

    auto* versionCaption = new QLabel(strip);
    widgets::SetText(versionCaption, QOR_TEXT("app", "当前版本："));
    versionCaption->setObjectName(QStringLiteral("TeLabel_Version"));
    row->addWidget(versionCaption);
    version1_ = new QLabel(strip);
    version1_->setObjectName(QStringLiteral("Version1"));
    version1_->setMinimumWidth(80);
    row->addWidget(version1_);

    auto* addressCaption = new QLabel(strip);
    widgets::SetText(addressCaption, QOR_TEXT("app", "模块地址："));
    addressCaption->setObjectName(QStringLiteral("TeScrollingLabel2"));
    row->addWidget(addressCaption);
    cbModuleAddr_ = new QComboBox(strip);
    cbModuleAddr_->setObjectName(QStringLiteral("CB_ModuleAddr"));
    // Items 0 to 63, so an item's index equals the address it stands for.
    for (int address = 0; address < 64; ++address) cbModuleAddr_->addItem(QString::number(address));
    cbModuleAddr_->setCurrentIndex(0);
    row->addWidget(cbModuleAddr_);
    connect(cbModuleAddr_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1, as a combo with no current item reports, is ignored.
        if (index >= 0) session_.selectAddress(static_cast<std::uint8_t>(index));
    });
    row->addStretch(1);

    toolBar->addWidget(strip);
    widgets::FollowLayout(strip);
}

void TMainForm::buildPages() {
    pcAll_ = new QTabWidget(this);
    pcAll_->setObjectName(QStringLiteral("PC_All"));
    setCentralWidget(pcAll_);

    QHash<QString, QWidget*> made;
    // Each factory runs once, with the window as its host, in the order of kFeatures.
    for (const widgets::FeatureFactory feature : kFeatures) {
        for (QWidget* page : feature(*this).pages) {
            Q_ASSERT(!made.contains(page->objectName()));
            made.insert(page->objectName(), page);
        }
    }
    for (const PageDef& def : kPages) {
        const QString name = QString::fromLatin1(def.objectName);
        // The info page is built here. take() removes each placed page, so only pages that no row
        // names stay in `made`.
        QWidget* widget = name == QLatin1String(kInfoPage) ? makeInfoPage() : made.take(name);
        // A row that no feature fills is a fault of the tables.
        Q_ASSERT(widget != nullptr);
        // With assertions compiled out, a missing page becomes an empty placeholder under the
        // row's name.
        if (!widget) {
            widget = new QWidget;
            widget->setObjectName(name);
        }
        // A page larger than the room it gets keeps its size and scrolls.
        QScrollArea* scroller = widgets::MakePageScroller(widget);
        // The tab starts with no text; SetTabText then gives it the caption in the "app" context.
        pcAll_->addTab(scroller, QString());
        widgets::SetTabText(pcAll_, scroller, TrText{"app", def.caption});
    }
    // A page that no row of the table places is a fault of the tables.
    Q_ASSERT(made.isEmpty());
    // With assertions compiled out, pages no row placed are deleted rather than left without a
    // parent.
    qDeleteAll(made);
    // The page of the external information log and the serial-number grid is never shown.
    tsExtComm_ = makeExtCommPage();
    // Tab follows each page's layout, and captions name the fields beside them.
    for (int i = 0; i < pcAll_->count(); ++i) widgets::FollowLayout(widgets::PageAt(pcAll_, i));
}

QWidget* TMainForm::makeInfoPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS_Info"));
    auto* column = new QVBoxLayout(page);

    auto* recv = new QGroupBox(page);
    widgets::SetText(recv, QOR_TEXT("app", "提示信息"));
    recv->setObjectName(QStringLiteral("GB_RecvData"));
    auto* recvLayout = new QVBoxLayout(recv);
    // Asking this view to save and clear saves it into the result log's file (PM_SaveInfoClick).
    reInfo_ = new widgets::LogView(QStringLiteral("RE_Info"), QStringLiteral("PM_SaveInfo"), recv);
    recvLayout->addWidget(reInfo_);
    connect(reInfo_, &widgets::LogView::saveAndClearRequested, this, &TMainForm::PM_SaveInfoClick);

    auto* comm = new QGroupBox(page);
    widgets::SetText(comm, QOR_TEXT("app", "通信数据"));
    comm->setObjectName(QStringLiteral("GB_CommData"));
    auto* commLayout = new QVBoxLayout(comm);
    reCommData_ = new widgets::LogView(QStringLiteral("RE_CommData"),
                                       QStringLiteral("PM_SaveCommData"), comm);
    commLayout->addWidget(reCommData_);
    connect(reCommData_, &widgets::LogView::saveAndClearRequested, this,
            &TMainForm::PM_SaveCommDataClick);

    // Equal stretch, so the two groups share the page's height in halves.
    column->addWidget(recv, 1);
    column->addWidget(comm, 1);
    return page;
}

QWidget* TMainForm::makeExtCommPage() {
    // Parented to the window but never added to PC_All, so page() does not find it. Its grid is
    // filled in formCreate and read back in FormClose.
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_ExtComm"));
    widgets::SetWindowTitle(page, QOR_TEXT("app", "    客户模块    "));
    page->hide();
    auto* column = new QVBoxLayout(page);
    auto* group = new QGroupBox(page);
    widgets::SetText(group, QOR_TEXT("app", "提示信息"));
    group->setObjectName(QStringLiteral("GB_ExtInfo"));
    auto* groupLayout = new QVBoxLayout(group);
    reExtInfo_ = new widgets::LogView(QStringLiteral("RE_ExtInfo"), QString(), group);
    groupLayout->addWidget(reExtInfo_);
    column->addWidget(group);

    sgSerialNum_ =
        new QTableWidget(serial_numbers::kSerialGridRows, serial_numbers::kSerialGridColumns, page);
    sgSerialNum_->setObjectName(QStringLiteral("SG_SerialNum"));
    column->addWidget(sgSerialNum_);
    return page;
}

void TMainForm::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    const int widths[] = {kFirstPanelWidth, kSecondPanelWidth};
    // Panels 0 and 1 have fixed widths; panel 2 stretches and starts with the notice.
    // statusPanels_ keeps them in that order.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new widgets::ElidedLabel(bar);
        panel->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 2) {
            panel->setFixedWidth(widths[i]);
            bar->addWidget(panel);
        } else {
            widgets::SetText(panel, kStatusNotice);
            bar->addWidget(panel, 1);
        }
        statusPanels_.append(panel);
    }
    readProgress_ = new ReadProgressBar(bar);
    // Permanent, so it stays at the right edge after the ordinary panels.
    bar->addPermanentWidget(readProgress_);
}

void TMainForm::wireReadProgress() {
    auto* sink = static_cast<widgets::Host*>(this)->find<records::ReadProgressSink>();
    // Without the records' sink nothing drives the progress bar; only a port closing ends it.
    if (!sink) return;
    sink->started = [this] { readProgress_->start(); };
    sink->advanced = [this](std::size_t records, std::size_t total) {
        readProgress_->advance(records, total);
    };
    sink->ended = [this] { readProgress_->end(); };
}

void TMainForm::wireSession() {
    session_.setStatusSink([this](bool success, std::string_view text) {
        // Status texts arrive as source texts and are translated in the "protocol" context.
        ShowStatus(success, widgets::Tr("protocol", text));
    });
    session_.setResultSink([this](const protocol::ResultLine& line) {
        // The result log shows the window's language; its files get the source texts.
        const QString text =
            QString::fromUtf8(line.name.data(), static_cast<qsizetype>(line.name.size())) +
            QString::fromUtf8(line.text.data(), static_cast<qsizetype>(line.text.size()));
        const QString shown =
            widgets::Tr("protocol", line.name) + widgets::Tr("protocol", line.text);
        ShowStatus(line.success, shown);
        AddResultLine(text, shown, line.success);
    });
    session_.setLoginSink([this](bool loggedIn) {
        // The button follows every login change, and monitoring is told of it when present.
        setLoginButton(loggedIn);
        if (monitoring_) monitoring_->loginChanged(loggedIn);
    });
}

void TMainForm::wirePort() {
    connect(port_.get(), &PortController::opened, this, [this] {
        moduleSerial_.clear();  // another module may hang on the port now
        if (monitoring_) monitoring_->setPort(portName());
        setPortButton(true);
    });
    connect(port_.get(), &PortController::closed, this, [this](bool loginEnded) {
        readProgress_->end();  // no more records come
        setPortButton(false);
        if (loginEnded) setLoginButton(false);
    });
    // qOverload picks the bool-and-text ShowStatus, which colours by success.
    connect(port_.get(), &PortController::status, this,
            qOverload<bool, const QString&>(&TMainForm::ShowStatus));
    connect(port_.get(), &PortController::settingsFailure, this,
            qOverload<const QString&, const QString&>(&TMainForm::reportSettingsFailure));
}

// ---------------------------------------------------------------------------- pages

QWidget* TMainForm::page(const QString& objectName) const {
    // Pages are compared through PageAt, which looks past each tab's scroll area.
    for (int i = 0; i < pcAll_->count(); ++i)
        if (QWidget* p = widgets::PageAt(pcAll_, i); p->objectName() == objectName) return p;
    return nullptr;
}

QWidget* TMainForm::currentPage() const {
    return widgets::CurrentPage(pcAll_);
}

bool TMainForm::showPage(QWidget* page) {
    return widgets::ShowPage(pcAll_, page);
}

void TMainForm::addPortLostHook(std::function<void()> hook) {
    port_->addLostHook(std::move(hook));
}

void TMainForm::addPortOpenedHook(std::function<void()> hook) {
    // Connected as an extra slot: Qt calls the slots of one signal in the order they were
    // connected, so hooks added by the features run after the window's own handler from wirePort.
    connect(port_.get(), &PortController::opened, this, std::move(hook));
}

void TMainForm::addCloseHook(std::function<void()> hook) {
    closeHooks_.push_back(std::move(hook));
}

void TMainForm::addEditionHook(std::function<void(qint32)> hook) {
    editionHooks_.push_back(std::move(hook));
}

// The window only stores the pointer and does not own the service.
void TMainForm::provideService(std::type_index type, void* service) {
    // One object per type: a second offer is a fault of the feature table.
    Q_ASSERT(!services_.contains(type));
    services_[type] = service;
}

void* TMainForm::findService(std::type_index type) const {
    const auto it = services_.find(type);
    return it == services_.end() ? nullptr : it->second;
}

void TMainForm::setEdition(qint32 edition) {
    edition_ = edition;
    // Any edition is written and announced here, unlike formCreate, which runs the hooks only for
    // the two known editions. A write failure is shown in a message box.
    WriteEdition(
        edition, [this](const QString& text) { prompts_.message(text); }, options_.recordFolder);
    widgets::SetText(version1_, EditionName(edition_));
    for (const auto& hook : editionHooks_) hook(edition_);
}

void TMainForm::setPageFiles(QWidget* page, std::function<void()> save,
                             std::function<void()> load) {
    pageFiles_.push_back({page, std::move(save), std::move(load)});
}

void TMainForm::TB_SaveClick() {
    // Every entry registered for the current page runs, in registration order; a page with none
    // does nothing.
    for (const PageFiles& files : pageFiles_)
        if (files.page == currentPage() && files.save) files.save();
}

void TMainForm::TB_LoadClick() {
    for (const PageFiles& files : pageFiles_)
        if (files.page == currentPage() && files.load) files.load();
}

QString TMainForm::dataDir() const {
    return common::DataDir();
}

// ---------------------------------------------------------------------------- start-up

void TMainForm::start() {
    // formCreate comes first; the dialogs and the about box are made after it, so
    // InstallAccessibleNames below reaches them too.
    formCreate();
    if (store::Forwarder* f = forwarder()) f->start();
    port_->makeDialog(this);
    aboutBox_ = new editions::TAboutBox(this);
    // Every control below the window (the dialogs included) is there by now.
    widgets::InstallAccessibleNames(this);
    for (QDialog* dialog : findChildren<QDialog*>()) widgets::FollowLayout(dialog);
}

void TMainForm::formCreate() {
    const auto message = [this](const QString& text) { prompts_.message(text); };

    // 1. Appearance, folders, the start-up view.
    common::CreateStartFolders();
    // The log files go into the Info folder that CreateStartFolders has just made sure of.
    logSpill_.setFolder(common::InfoDir());
    editions::ApplyStartupView(this);

    // 3. Serial settings; the port stays closed.
    port_->loadSettings();

    // 4. The serial-number register.
    serialRegister_.loadFile(common::ParaSetingIniPath());
    // Each register slot fills its own grid cell; FormClose reads the same cells back.
    for (int slot = 0; slot < serial_numbers::kSerialSlotCount; ++slot) {
        const serial_numbers::GridCell cell = serial_numbers::SerialSlotCell(slot);
        sgSerialNum_->setItem(cell.row, cell.column,
                              new QTableWidgetItem(serialRegister_.SerialSlot[slot]));
    }

    // 5. ParaRecord.dat is read (its content is not used), 6. the database is opened by
    // the store on first use, 7. the reset record is written.
    LoadParaRecord(message, options_.recordFolder);
    // The reset record is written on every start, after ParaRecord.dat has been read.
    StoreParaRecord(ResetParaRecord(), message, options_.recordFolder);

    // 8. The edition.
    edition_ = ReadEdition(message, options_.recordFolder) & 0xFF;
    widgets::SetText(version1_, EditionName(edition_));

    // 9. Edition-dependent controls and the calibration pre-fill.
    if (edition_ == kEditionStandard3U || edition_ == kEditionDiscrete) {
        for (const auto& hook : editionHooks_) hook(edition_);
    }
}

// ---------------------------------------------------------------------------- shut-down

void TMainForm::closeEvent(QCloseEvent* event) {
    // The close is always accepted.
    FormClose();
    event->accept();
}

void TMainForm::FormClose() {
    // A second call does nothing, so an exit click, a shut-down signal and the close event
    // together save only once.
    if (closed_) return;
    closed_ = true;
    // The port closes before the close hooks and the log saves. The logs are saved in this order:
    // result, external, communication data.
    port_->closeForShutdown();
    for (const auto& hook : closeHooks_) hook();
    if (monitoring_) monitoring_->stop();  // "offline" to the broker
    SaveLog(reInfo_, common::kResultLogSuffix);
    ShowExtStatus(widgets::kLogGreen, QStringLiteral("0"));
    ShowExtStatus(widgets::kLogGreen, QStringLiteral("0"));
    SaveLog(reExtInfo_, common::kExtLogSuffix);
    SaveLog(reCommData_, common::kCommDataLogSuffix);
    for (int slot = 0; slot < serial_numbers::kSerialSlotCount; ++slot) {
        const serial_numbers::GridCell cell = serial_numbers::SerialSlotCell(slot);
        const QTableWidgetItem* item = sgSerialNum_->item(cell.row, cell.column);
        // A cell without an item empties its slot.
        serialRegister_.SerialSlot[slot] = item ? item->text() : QString();
    }
    // After this the window is gone: a failure is told in a box, where it is seen.
    common::IniFile settings(common::ParaSetingIniPath());
    // The register is written into the file as just loaded, so the save starts from the file's
    // current content.
    settings.load();
    serialRegister_.save(settings);
    if (!settings.save()) reportSettingsFailure(settings);
}

// ---------------------------------------------------------------------------- status and logs

void TMainForm::ShowStatus(const QColor& colour, const QString& text) {
    QPalette palette = lInfo_->palette();
    palette.setColor(QPalette::Window, colour);
    lInfo_->setPalette(palette);
    // Four spaces indent the text inside the coloured label, which is shown from then on.
    lInfo_->setText(QStringLiteral("    ") + text);
    lInfo_->show();
}

void TMainForm::ShowStatus(bool success, const QString& text) {
    ShowStatus(success ? widgets::kSuccessColour : widgets::kFailureColour, text);
}

void TMainForm::ShowExtStatus(const QColor& colour, const QString& text) {
    ShowStatus(colour, text);
    // The line is also added to the external log; the success colour is logged as log green, and
    // any other colour as it is.
    reExtInfo_->appendLine(common::ExtLogLine(QTime::currentTime(), text),
                           colour == widgets::kSuccessColour ? widgets::kLogGreen : colour);
}

void TMainForm::AddResultLine(const QString& fileText, const QString& shownText, bool success) {
    // The file text and the shown text both go into one timestamped line, green on success and in
    // the failure colour otherwise.
    appendResultLog(common::ResultLogLine(QDateTime::currentDateTime(), fileText, shownText),
                    success ? widgets::kLogGreen : widgets::kFailureColour);
}

void TMainForm::appendResultLog(const common::LogLine& line, const QColor& colour) {
    // LogSpill saves and clears the view once it grows past its line limit.
    logSpill_.appendResult(*reInfo_, line, colour);
}

bool TMainForm::SaveLog(widgets::LogView* view, QStringView suffix) {
    // False when the file could not be written; the view keeps its text in both cases.
    return logSpill_.save(*view, suffix);
}

void TMainForm::reportSettingsFailure(const QString& path, const QString& reason) {
    // Logged as a warning and also shown in an error box with the path and the reason.
    qCWarning(lcApp) << "cannot write" << path << reason;
    prompts_.error(widgets::Tr(QOR_TEXT("app", "设置文件写入失败：%1 %2")).arg(path, reason));
}

void TMainForm::reportSettingsFailure(const common::IniFile& settings) {
    reportSettingsFailure(settings.path(), settings.errorString());
}

void TMainForm::PM_SaveInfoClick() {
    logSpill_.saveAndClear(*reInfo_, common::kResultLogSuffix);
}

void TMainForm::PM_SaveCommDataClick() {
    logSpill_.saveAndClear(*reCommData_, common::kCommDataLogSuffix);
}

// ---------------------------------------------------------------------------- serial port

void TMainForm::setPortButton(bool open) {
    widgets::SetText(tbComSwitch_,
                     open ? QOR_TEXT("app", "关闭串口") : QOR_TEXT("app", "打开串口"));
    tbComSwitch_->setIcon(ToolImageIcon(open ? kImagePortOpen : kImagePortClosed));
    // The image index is also kept as a property, matching the icon just set.
    tbComSwitch_->setProperty("imageIndex", open ? kImagePortOpen : kImagePortClosed);
}

void TMainForm::setLoginButton(bool loggedIn) {
    widgets::SetText(tbLog_, loggedIn ? QOR_TEXT("app", "断开") : QOR_TEXT("app", "注册"));
    tbLog_->setIcon(ToolImageIcon(loggedIn ? kImageLoggedIn : kImageLoggedOut));
    tbLog_->setProperty("imageIndex", loggedIn ? kImageLoggedIn : kImageLoggedOut);
}

void TMainForm::TB_COMSwitchClick() {
    port_->toggle();
}

void TMainForm::M_SetCOMClick() {
    port_->showDialog();
}

void TMainForm::applyCommForm() {
    port_->applyDialog();
}

void TMainForm::Comm1ReceiveData(const QByteArray& burst) {
    port_->receive(burst);
}

void TMainForm::commPortLost(const QString& reason) {
    port_->lose(reason);
}

// ---------------------------------------------------------------------------- login, exit, about

void TMainForm::TB_LOGClick() {
    session_.toggleLogin();
    // The combo box is brought back to the session's address only while the port is open. A
    // changed index goes through currentIndexChanged and selects that address again.
    if (session_.state.PortOpen) cbModuleAddr_->setCurrentIndex(session_.state.SelectedAddress);
}

void TMainForm::TB_ExitClick() {
    close();
}

void TMainForm::M_ExitClick() {
    // Clicking the button runs the same close as the toolbar.
    tbExit_->click();
}

void TMainForm::M_HelpClick() {
    // Does nothing before start() has made the about box.
    if (aboutBox_) aboutBox_->open();
}

}  // namespace qor::app
