#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/language.h"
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
#include "records/record_store.h"
#include "records/records_feature.h"
#include "serial/baud.h"
#include "serial/comm_form.h"
#include "serial/comm_settings.h"
#include "serial/port_list.h"
#include "serial/serial_comm.h"
#include "store/database_url.h"
#include "store/forwarder.h"
#include "telemetry/telemetry_feature.h"
#include "telemetry/telemetry_record_store.h"
#include "trends/trends_feature.h"
#include "widgets/accessible_names.h"
#include "widgets/captions.h"
#include "widgets/colours.h"
#include "widgets/log_view.h"
#include "widgets/prompts.h"
#include "widgets/reading_order.h"

Q_LOGGING_CATEGORY(lcApp, "qor.app")

namespace qor::app {
namespace {

// The features in the order they install themselves; each registers its handlers and hooks
// and hands back its pages.
constexpr widgets::FeatureFactory kFeatures[] = {
    &telemetry::MakeTelemetryFeature,  // TS_TSBS, TS_AutoQuery
    &bms::MakeParametersFeature,       // TS_TBMS
    &bms::MakeCalibrationFeature,      // TS_Adjust
    &bms::MakeProtectionFeature,       // (controls on TS_Monitor)
    &bms::MakeSystemControlFeature,    // TS_Monitor
    &editions::MakeEditionsFeature,    // (menus and views)
    &bms::MakeAdcFeature,              // TS_TADC
    &records::MakeRecordsFeature,      // TS_HisAlarm, TS_AutoTSBSData
    &trends::MakeTrendsFeature,        // TS_Trend
};

struct PageDef {
    const char* objectName;
    const char* caption;  // source text in the "app" context
    // The feature that makes the page; nullptr: the window's own (TS_Info) or a page that a
    // feature of later work fills (an empty page until then).
    widgets::FeatureFactory feature;
};

// The pages of PC_All in their order.
constexpr PageDef kPages[] = {
    {"TS_TSBS", QOR_TRANSLATE_NOOP("app", "   遥测    "), &telemetry::MakeTelemetryFeature},
    {"TS_TBMS", QOR_TRANSLATE_NOOP("app", "遥调"), &bms::MakeParametersFeature},
    {"TS_AutoQuery", QOR_TRANSLATE_NOOP("app", "    自动查询    "),
     &telemetry::MakeTelemetryFeature},
    {"TS_Trend", QOR_TRANSLATE_NOOP("app", "    曲线图显示   "), &trends::MakeTrendsFeature},
    {"TS_HisAlarm", QOR_TRANSLATE_NOOP("app", "历史告警"), &records::MakeRecordsFeature},
    {"TS_AutoTSBSData", QOR_TRANSLATE_NOOP("app", "自动保存TSBS数据"),
     &records::MakeRecordsFeature},
    {"TS_Adjust", QOR_TRANSLATE_NOOP("app", "    校准模块    "), &bms::MakeCalibrationFeature},
    {"TS_Monitor", QOR_TRANSLATE_NOOP("app", "    系统控制    "), &bms::MakeSystemControlFeature},
    {"TS_Info", QOR_TRANSLATE_NOOP("app", "通信信息"), nullptr},
    {"TS_TADC", QOR_TRANSLATE_NOOP("app", "    ADC参数    "), &bms::MakeAdcFeature},
};

constexpr int kFirstPanelWidth = 450;
constexpr int kSecondPanelWidth = 200;
constexpr TrText kStatusNotice = QOR_TEXT("app", "提示：打开串口并注册后即可与模块通讯");

TrText EditionName(qint32 edition) {
    if (edition == kEditionStandard3U) return QOR_TEXT("app", "标准3U");
    if (edition == kEditionDiscrete) return QOR_TEXT("app", "分立式BMS");
    return {"app", ""};
}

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
      comm_(new serial::SerialComm(this)),
      logSink_(QString()) {
    setObjectName(QStringLiteral("TMainForm"));
    resize(1024, 740);
    buildMenus();
    buildToolBar();
    buildStatusBar();
    wireSession();
    setUpDatabase();
    buildPages();
}

TMainForm::~TMainForm() = default;

namespace {

// "数据库：已同步", "数据库：N 条待上传" or the server's error; empty before the first pass.
QString DatabasePanelText(const store::ForwarderState& state) {
    if (!state.error.isEmpty()) return state.error;
    if (state.pending > 0)
        return QCoreApplication::translate("TMainForm", "数据库：%1 条待上传").arg(state.pending);
    if (state.pending == 0) return QCoreApplication::translate("TMainForm", "数据库：已同步");
    return {};
}

}  // namespace

void TMainForm::setUpDatabase() {
    if (options_.databaseUrl.isEmpty()) return;
    // The shared database's state, after the three panels; made only with a server.
    databasePanel_ = new QLabel(statusBar());
    databasePanel_->setObjectName(QStringLiteral("StatusBar1_Panel3"));
    databasePanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addPermanentWidget(databasePanel_);
    store::MadeForwarder made = store::MakeForwarder(
        options_.databaseUrl, dataDir(),
        {telemetry::NoModuleTable(), records::HistoryRecordTable(), records::AutoRecordTable()});
    if (!made.forwarder) {
        // Recording goes on in Data.db alone; the panel says why nothing is forwarded.
        databasePanel_->setText(made.error);
        databasePanel_->setToolTip(made.error);
        return;
    }
    forwarder_ = std::move(made.forwarder);
    connect(forwarder_.get(), &store::Forwarder::stateChanged, this, &TMainForm::showDatabaseState);
    provide(*forwarder_);
}

void TMainForm::showDatabaseState(const store::ForwarderState& state) {
    // Bound like a caption, so the panel follows a language change before the next state.
    widgets::BindCaption(databasePanel_, QStringLiteral("state"), [this, state] {
        databasePanel_->setText(DatabasePanelText(state));
        databasePanel_->setToolTip(
            state.error.isEmpty() || state.pending <= 0
                ? store::DatabaseUrl(forwarder_->options().server)
                : QCoreApplication::translate("TMainForm", "数据库：%1 条待上传")
                      .arg(state.pending));
    });
}

QString TMainForm::portName() const {
    return comm_->commName();
}

void TMainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    auto addItem = [](QMenu* menu, const char* name, TrText caption) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        widgets::SetText(action, caption);
        return action;
    };

    QMenu* file = bar->addMenu(QString());
    widgets::SetText(file, QOR_TEXT("app", "文件选项(&F)"));
    file->setObjectName(QStringLiteral("M_File"));
    connect(addItem(file, "M_Exit", QOR_TEXT("app", "退出程序(&X)")), &QAction::triggered, this,
            &TMainForm::M_ExitClick);

    QMenu* port = bar->addMenu(QString());
    widgets::SetText(port, QOR_TEXT("app", "串口设置(&S)"));
    port->setObjectName(QStringLiteral("M_Port"));
    connect(addItem(port, "M_SetCOM", QOR_TEXT("app", "参数设置(&S)")), &QAction::triggered, this,
            &TMainForm::M_SetCOMClick);

    // The edition items and the maintenance-view toggle get their handlers with the
    // editions work.
    QMenu* edition = bar->addMenu(QString());
    widgets::SetText(edition, QOR_TEXT("app", "    版本选择(&E)"));
    edition->setObjectName(QStringLiteral("M_Edition"));
    addItem(edition, "CustomItem2", QOR_TEXT("app", "标准3U"));
    addItem(edition, "CustomItem3", QOR_TEXT("app", "分立式BMS"));

    QMenu* about = bar->addMenu(QString());
    widgets::SetText(about, QOR_TEXT("app", "    关于程序(&A)    "));
    about->setObjectName(QStringLiteral("M_About"));
    connect(addItem(about, "M_Help", QOR_TEXT("app", "关于(&A)...  ")), &QAction::triggered, this,
            &TMainForm::M_HelpClick);
    addItem(about, "M_ConvertEdition", QOR_TEXT("app", "切换版本(&C)"));

    // The window's language, remembered in ParaSeting.ini.
    QMenu* language = about->addMenu(QString());
    language->setObjectName(QStringLiteral("M_Language"));
    widgets::SetText(language, QOR_TEXT("app", "语言"));
    auto* languages = new QActionGroup(language);
    langZh_ = addItem(language, "M_LangZh", QOR_TEXT("app", "中文"));
    langEn_ = addItem(language, "M_LangEn", QOR_TEXT("app", "English"));
    for (QAction* action : {langZh_, langEn_}) {
        action->setCheckable(true);
        languages->addAction(action);
    }
    showLanguage();
    connect(langZh_, &QAction::triggered, this, [this] { chooseLanguage(Language::Chinese); });
    connect(langEn_, &QAction::triggered, this, [this] { chooseLanguage(Language::English); });
}

void TMainForm::showLanguage() {
    (CurrentLanguage() == Language::English ? langEn_ : langZh_)->setChecked(true);
}

void TMainForm::chooseLanguage(Language language) {
    if (!ApplyLanguage(language))
        prompts_.error(widgets::Tr(QOR_TEXT("app", "无法加载该语言的翻译。")));
    showLanguage();
    QString error;
    if (!WriteLanguageSetting(common::ParaSetingIniPath(), CurrentLanguage(), &error))
        reportSettingsFailure(common::ParaSetingIniPath(), error);
}

void TMainForm::buildToolBar() {
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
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
    lInfo_->setFixedSize(380, 28);
    lInfo_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lInfo_->setTextFormat(Qt::PlainText);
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
    for (int address = 0; address < 64; ++address) cbModuleAddr_->addItem(QString::number(address));
    cbModuleAddr_->setCurrentIndex(0);
    row->addWidget(cbModuleAddr_);
    connect(cbModuleAddr_, &QComboBox::currentIndexChanged, this, [this](int index) {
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
    for (const widgets::FeatureFactory feature : kFeatures) {
        for (QWidget* page : feature(*this).pages) {
            Q_ASSERT(!made.contains(page->objectName()));
            made.insert(page->objectName(), page);
        }
    }
    for (const PageDef& def : kPages) {
        const QString name = QString::fromLatin1(def.objectName);
        QWidget* widget = made.take(name);
        Q_ASSERT((widget != nullptr) == (def.feature != nullptr));
        if (!widget && name == QLatin1String("TS_Info")) widget = makeInfoPage();
        if (!widget) {
            widget = new QWidget;
            widget->setObjectName(name);
        }
        pcAll_->addTab(widget, QString());
        widgets::SetTabText(pcAll_, widget, TrText{"app", def.caption});
    }
    // A page that no row of the table places is a fault of the tables.
    Q_ASSERT(made.isEmpty());
    qDeleteAll(made);
    // The page of the external information log and the serial-number grid is never shown.
    tsExtComm_ = makeExtCommPage();
    // Tab follows each page's layout, and captions name the fields beside them.
    for (int i = 0; i < pcAll_->count(); ++i) widgets::FollowLayout(pcAll_->widget(i));
}

QWidget* TMainForm::makeInfoPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS_Info"));
    auto* column = new QVBoxLayout(page);

    auto* recv = new QGroupBox(page);
    widgets::SetText(recv, QOR_TEXT("app", "提示信息"));
    recv->setObjectName(QStringLiteral("GB_RecvData"));
    auto* recvLayout = new QVBoxLayout(recv);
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

    column->addWidget(recv, 1);
    column->addWidget(comm, 1);
    return page;
}

QWidget* TMainForm::makeExtCommPage() {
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
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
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
}

void TMainForm::wireSession() {
    session_.setWriter([this](std::span<const std::uint8_t> bytes) {
        comm_->WriteCommData(bytes.data(), static_cast<quint16>(bytes.size()));
    });
    session_.setStatusSink([this](bool success, std::string_view text) {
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
    session_.setLoginSink([this](bool loggedIn) { setLoginButton(loggedIn); });
    connect(comm_, &serial::SerialComm::receiveData, this, &TMainForm::Comm1ReceiveData);
    connect(comm_, &serial::SerialComm::portLost, this, &TMainForm::commPortLost);
}

// ---------------------------------------------------------------------------- pages

QWidget* TMainForm::page(const QString& objectName) const {
    for (int i = 0; i < pcAll_->count(); ++i)
        if (pcAll_->widget(i)->objectName() == objectName) return pcAll_->widget(i);
    return nullptr;
}

void TMainForm::addPortLostHook(std::function<void()> hook) {
    portLostHooks_.push_back(std::move(hook));
}

void TMainForm::addCloseHook(std::function<void()> hook) {
    closeHooks_.push_back(std::move(hook));
}

void TMainForm::addEditionHook(std::function<void(qint32)> hook) {
    editionHooks_.push_back(std::move(hook));
}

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
    for (const PageFiles& files : pageFiles_)
        if (files.page == pcAll_->currentWidget() && files.save) files.save();
}

void TMainForm::TB_LoadClick() {
    for (const PageFiles& files : pageFiles_)
        if (files.page == pcAll_->currentWidget() && files.load) files.load();
}

QString TMainForm::dataDir() const {
    return common::DataDir();
}

// ---------------------------------------------------------------------------- start-up

void TMainForm::start() {
    formCreate();
    if (forwarder_) forwarder_->start();
    commForm_ = new serial::TCommForm(this);
    commForm_->setCurrentBaud(comm_->baudRate());
    connect(commForm_, &QDialog::accepted, this, &TMainForm::applyCommForm);
    aboutBox_ = new editions::TAboutBox(this);
    // Every control below the window (the dialogs included) is there by now.
    widgets::InstallAccessibleNames(this);
    for (QDialog* dialog : findChildren<QDialog*>()) widgets::FollowLayout(dialog);
}

void TMainForm::formCreate() {
    const auto message = [this](const QString& text) { prompts_.message(text); };

    // 1. Appearance, folders, the start-up view.
    common::CreateStartFolders();
    logSink_ = common::DatedLogSink(common::InfoDir());
    editions::ApplyStartupView(this);

    // 3. Serial settings; the port stays closed.
    session_.portClosedKeepingLogin();
    const serial::CommSettings settings = serial::ReadCommSettings(common::ParaSetingIniPath());
    comm_->setCommName(options_.demoPort.isEmpty() ? settings.commset : options_.demoPort);
    comm_->setBaudRate(settings.baudrate);

    // 4. The serial-number register.
    serialRegister_.loadFile(common::ParaSetingIniPath());
    for (int slot = 0; slot < serial_numbers::kSerialSlotCount; ++slot) {
        const serial_numbers::GridCell cell = serial_numbers::SerialSlotCell(slot);
        sgSerialNum_->setItem(cell.row, cell.column,
                              new QTableWidgetItem(serialRegister_.SerialSlot[slot]));
    }

    // 5. ParaRecord.dat is read (its content is not used), 6. the database is opened by
    // the store on first use, 7. the reset record is written.
    LoadParaRecord(message, options_.recordFolder);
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
    FormClose();
    event->accept();
}

void TMainForm::FormClose() {
    if (closed_) return;
    closed_ = true;
    comm_->StopComm();
    session_.portClosedKeepingLogin();
    for (const auto& hook : closeHooks_) hook();
    SaveLog(reInfo_, common::kResultLogSuffix);
    ShowExtStatus(widgets::kLogGreen, QStringLiteral("0"));
    ShowExtStatus(widgets::kLogGreen, QStringLiteral("0"));
    SaveLog(reExtInfo_, common::kExtLogSuffix);
    SaveLog(reCommData_, common::kCommDataLogSuffix);
    for (int slot = 0; slot < serial_numbers::kSerialSlotCount; ++slot) {
        const serial_numbers::GridCell cell = serial_numbers::SerialSlotCell(slot);
        const QTableWidgetItem* item = sgSerialNum_->item(cell.row, cell.column);
        serialRegister_.SerialSlot[slot] = item ? item->text() : QString();
    }
    // After this the window is gone: a failure is told in a box, where it is seen.
    common::IniFile settings(common::ParaSetingIniPath());
    settings.load();
    serialRegister_.save(settings);
    if (!settings.save()) reportSettingsFailure(settings);
}

// ---------------------------------------------------------------------------- status and logs

void TMainForm::ShowStatus(const QColor& colour, const QString& text) {
    QPalette palette = lInfo_->palette();
    palette.setColor(QPalette::Window, colour);
    lInfo_->setPalette(palette);
    lInfo_->setText(QStringLiteral("    ") + text);
    lInfo_->show();
}

void TMainForm::ShowStatus(bool success, const QString& text) {
    ShowStatus(success ? widgets::kSuccessColour : widgets::kFailureColour, text);
}

void TMainForm::ShowExtStatus(const QColor& colour, const QString& text) {
    ShowStatus(colour, text);
    reExtInfo_->appendLine(common::ExtLogLine(QTime::currentTime(), text),
                           colour == widgets::kSuccessColour ? widgets::kLogGreen : colour);
}

void TMainForm::AddResultLine(const QString& fileText, const QString& shownText, bool success) {
    appendResultLog(common::ResultLogLine(QDateTime::currentDateTime(), fileText, shownText),
                    success ? widgets::kLogGreen : widgets::kFailureColour);
}

void TMainForm::appendResultLog(const common::LogLine& line, const QColor& colour) {
    reInfo_->appendLine(line, colour);
    if (reInfo_->lineCount() > common::kResultLogMaxLines &&
        SaveLog(reInfo_, common::kResultSpillSuffix))
        reInfo_->clear();
}

bool TMainForm::SaveLog(widgets::LogView* view, QStringView suffix) {
    if (view->isEmpty()) return true;
    const common::DatedLogSink::Outcome outcome = logSink_.save(suffix, view->logText());
    reportLogOutcome(outcome);
    return outcome.written;
}

void TMainForm::reportLogOutcome(const common::DatedLogSink::Outcome& outcome) {
    if (outcome.written || !outcome.reportFailure) return;
    qCWarning(lcApp) << "cannot write" << outcome.path << outcome.error;
    ShowStatus(
        false,
        widgets::Tr(QOR_TEXT("app", "日志文件写入失败：%1 %2")).arg(outcome.path, outcome.error));
}

void TMainForm::reportSettingsFailure(const QString& path, const QString& reason) {
    qCWarning(lcApp) << "cannot write" << path << reason;
    prompts_.error(widgets::Tr(QOR_TEXT("app", "设置文件写入失败：%1 %2")).arg(path, reason));
}

void TMainForm::reportSettingsFailure(const common::IniFile& settings) {
    reportSettingsFailure(settings.path(), settings.errorString());
}

void TMainForm::PM_SaveInfoClick() {
    if (SaveLog(reInfo_, common::kResultLogSuffix)) reInfo_->clear();
}

void TMainForm::PM_SaveCommDataClick() {
    if (SaveLog(reCommData_, common::kCommDataLogSuffix)) reCommData_->clear();
}

// ---------------------------------------------------------------------------- serial port

void TMainForm::setPortButton(bool open) {
    widgets::SetText(tbComSwitch_,
                     open ? QOR_TEXT("app", "关闭串口") : QOR_TEXT("app", "打开串口"));
    tbComSwitch_->setIcon(ToolImageIcon(open ? kImagePortOpen : kImagePortClosed));
    tbComSwitch_->setProperty("imageIndex", open ? kImagePortOpen : kImagePortClosed);
}

void TMainForm::setLoginButton(bool loggedIn) {
    widgets::SetText(tbLog_, loggedIn ? QOR_TEXT("app", "断开") : QOR_TEXT("app", "注册"));
    tbLog_->setIcon(ToolImageIcon(loggedIn ? kImageLoggedIn : kImageLoggedOut));
    tbLog_->setProperty("imageIndex", loggedIn ? kImageLoggedIn : kImageLoggedOut);
}

void TMainForm::TB_COMSwitchClick() {
    if (session_.state.PortOpen) {
        comm_->StopComm();
        session_.portClosed();
        ShowStatus(true, widgets::Tr(QOR_TEXT("app", "串口关闭成功！")));
        setPortButton(false);
        setLoginButton(false);
        return;
    }
    openPort();
}

void TMainForm::M_SetCOMClick() {
    QStringList extra;
    if (!options_.demoPort.isEmpty()) extra << options_.demoPort;
    commForm_->setPorts(serial::AvailablePortNames(extra), comm_->commName());
    commForm_->open();
}

void TMainForm::applyCommForm() {
    if (session_.state.PortOpen) {
        session_.portClosedKeepingLogin();
        comm_->StopComm();
        setPortButton(false);
    }
    const QString baudText = commForm_->baudText();
    const QString portName = commForm_->portText();
    comm_->setBaudRate(serial::BaudFromText(baudText, serial::BaudText::Typed));
    comm_->setCommName(portName);
    // The demo's pretend module exists only for this run: its device is never remembered.
    QString error;
    if (!options_.demoPort.isEmpty() && portName == options_.demoPort) {
        common::IniFile settings(common::ParaSetingIniPath());
        settings.load();
        settings.writeString(serial::kCommSection, serial::kCommBaudKey, baudText);
        if (!settings.save()) reportSettingsFailure(settings);
    } else if (!serial::WriteCommSettings(common::ParaSetingIniPath(), portName, baudText, &error))
        reportSettingsFailure(common::ParaSetingIniPath(), error);
    openPort();
}

// StartComm with the current name and baud rate; a failure shows the serial layer's text in
// the error box and leaves everything closed.
void TMainForm::openPort() {
    QString error;
    if (!comm_->StartComm(&error)) {
        prompts_.error(error);
        return;
    }
    session_.portOpened();
    moduleSerial_.clear();  // another module may hang on the port now
    ShowStatus(true, widgets::Tr(QOR_TEXT("app", "串口打开成功！")));
    setPortButton(true);
}

void TMainForm::Comm1ReceiveData(const QByteArray& burst) {
    session_.ReceiveData(reinterpret_cast<const std::uint8_t*>(burst.constData()),
                         static_cast<std::size_t>(burst.size()));
}

void TMainForm::commPortLost(const QString& reason) {
    session_.portClosed();
    setPortButton(false);
    setLoginButton(false);
    for (const auto& hook : portLostHooks_) hook();
    ShowStatus(false, reason);
}

// ---------------------------------------------------------------------------- login, exit, about

void TMainForm::TB_LOGClick() {
    session_.toggleLogin();
    if (session_.state.PortOpen) cbModuleAddr_->setCurrentIndex(session_.state.SelectedAddress);
}

void TMainForm::TB_ExitClick() {
    close();
}

void TMainForm::M_ExitClick() {
    tbExit_->click();
}

void TMainForm::M_HelpClick() {
    if (aboutBox_) aboutBox_->open();
}

}  // namespace qor::app
