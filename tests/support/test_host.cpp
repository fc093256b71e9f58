/*
 * Stands in for the main window so that one feature can be tested alone. The constructor points
 * the process-wide data folder at a fresh folder, builds a plain root widget with a stacked page
 * layout, and wires the protocol session's writer, status and result sinks into the public
 * `written`, `statuses` and `resultLog` records. Features register hooks, page file actions and
 * services through the Host interface. The test then drives the window's life with startUp and the
 * fire functions, which run the stored hooks in the order they were added. The destructor tears
 * the widgets down before it clears the data folder.
 */
#include "support/test_host.h"

#include <QDateTime>
#include <QStackedLayout>

#include "common/data_paths.h"
#include "common/dated_log.h"
#include "common/tr.h"
#include "support/test_dirs.h"
#include "widgets/colours.h"

namespace qor::test {

TestHost::TestHost()
    : dataDir_(QString::fromStdString(FreshDir("data").string())),
      root_(std::make_unique<QWidget>()) {
    common::SetDataDir(dataDir_);
    root_->setObjectName(QStringLiteral("TestHostRoot"));
    root_->resize(1024, 740);
    pages_ = new QStackedLayout(root_.get());

    // The status and result lines the way the window turns them into its views.
    session_.setWriter([this](std::span<const std::uint8_t> bytes) {
        // The span is only valid during the call, so each write is copied into its own vector
        // entry.
        written.emplace_back(bytes.begin(), bytes.end());
    });
    session_.setStatusSink([this](bool success, std::string_view text) {
        ShowStatus(success, common::Tr("protocol", text));
    });
    session_.setResultSink([this](const protocol::ResultLine& line) {
        // The file form keeps the untranslated name and text, while `shown` translates each part
        // in the "protocol" context.
        const QString text =
            QString::fromUtf8(line.name.data(), static_cast<qsizetype>(line.name.size())) +
            QString::fromUtf8(line.text.data(), static_cast<qsizetype>(line.text.size()));
        const QString shown = common::Tr("protocol", line.name) + common::Tr("protocol", line.text);
        ShowStatus(line.success, shown);
        appendResultLog(common::ResultLogLine(QDateTime::currentDateTime(), text, shown),
                        line.success ? widgets::kLogGreen : widgets::kFailureColour);
    });
}

TestHost::~TestHost() {
    root_.reset();  // the pages and their controllers go before the session they registered on
    // Resets the process-wide data folder set in the constructor; the folder itself stays below
    // ProcessDir().
    common::SetDataDir(QString());
}

std::vector<QWidget*> TestHost::install(widgets::FeatureFactory feature) {
    // Pages are added in the order the feature returns them, and the stacked layout shows the
    // first one added.
    std::vector<QWidget*> pages = feature(*this).pages;
    for (QWidget* p : pages) pages_->addWidget(p);
    return pages;
}

QWidget* TestHost::page(const QString& objectName) const {
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->widget(i)->objectName() == objectName) return pages_->widget(i);
    return nullptr;
}

void TestHost::showPage(QWidget* page) {
    pages_->setCurrentWidget(page);
}

void TestHost::receive(std::span<const std::uint8_t> bytes) {
    session_.ReceiveData(bytes.data(), bytes.size());
}

void TestHost::startUp() {
    common::CreateStartFolders();
    // Start folders are always made, but the edition hooks run only for the Standard3U and
    // Discrete editions; any other value skips them.
    if (edition_ != widgets::kEditionStandard3U && edition_ != widgets::kEditionDiscrete) return;
    for (const auto& hook : editionHooks_) hook(edition_);
}

void TestHost::firePortLost() {
    // The session closes before the hooks run, so every hook already sees a closed session.
    session_.portClosed();
    for (const auto& hook : portLostHooks_) hook();
}

void TestHost::firePortOpened() {
    for (const auto& hook : portOpenedHooks_) hook();
}

void TestHost::fireClose() {
    // Unlike firePortLost, the session keeps its login here.
    session_.portClosedKeepingLogin();
    for (const auto& hook : closeHooks_) hook();
}

void TestHost::saveFiles(QWidget* page) {
    // A page may be registered more than once; every matching save runs in registration order, and
    // empty functions are skipped.
    for (const PageFiles& files : pageFiles_)
        if (files.page == page && files.save) files.save();
}

void TestHost::loadFiles(QWidget* page) {
    for (const PageFiles& files : pageFiles_)
        if (files.page == page && files.load) files.load();
}

void TestHost::ShowStatus(bool success, const QString& text) {
    statuses.push_back({success, text});
}

void TestHost::appendResultLog(const common::LogLine& line, const QColor& colour) {
    // Only the shown text and the file text of the line are kept, together with the colour.
    resultLog.push_back({line.shown, colour, line.file});
}

void TestHost::setEdition(qint32 edition) {
    edition_ = edition;
    // Unlike startUp, this runs the hooks for any edition value.
    for (const auto& hook : editionHooks_) hook(edition_);
}

void TestHost::addPortLostHook(std::function<void()> hook) {
    portLostHooks_.push_back(std::move(hook));
}

void TestHost::addPortOpenedHook(std::function<void()> hook) {
    portOpenedHooks_.push_back(std::move(hook));
}

void TestHost::addCloseHook(std::function<void()> hook) {
    closeHooks_.push_back(std::move(hook));
}

void TestHost::setPageFiles(QWidget* page, std::function<void()> save, std::function<void()> load) {
    pageFiles_.push_back({page, std::move(save), std::move(load)});
}

void TestHost::addEditionHook(std::function<void(qint32)> hook) {
    editionHooks_.push_back(std::move(hook));
}

void TestHost::provideService(std::type_index type, void* service) {
    // One object per type, as in the window: a second offer is a fault of the test's set-up.
    Q_ASSERT(!services_.contains(type));
    // Q_ASSERT is compiled out in release builds, so there a second offer silently replaces the
    // first.
    services_[type] = service;
}

void* TestHost::findService(std::type_index type) const {
    const auto it = services_.find(type);
    // nullptr when nothing was provided for exactly this type.
    return it == services_.end() ? nullptr : it->second;
}

}  // namespace qor::test
