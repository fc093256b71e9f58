/*
 * Wires the system-control page to the protocol session. Each button, found by object name, either
 * sends a bare command code or reads the page's texts and sends an encoded write. Writes pass the
 * auto-query guard where one applies, then login, then the strict read, and only then send with
 * the login check off. Each registered answer writes its decoded block back into the page's edits
 * and grids. The version answer also gives the host the module's version string.
 */
#include "bms/system_control_feature.h"

#include "common/tr.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "bms/run_history.h"
#include "bms/system_control_page.h"
#include "bms/system_control_texts.h"
#include "protocol/codes.h"
#include "protocol/tables.h"
#include "serial_numbers/serial_number_controls.h"
#include "widgets/auto_query_guard.h"
#include "widgets/captions.h"

namespace qor::bms {

namespace {

namespace code = protocol::code;

// Options of a request whose handler has passed the login gate itself.
protocol::SendOptions LoginPassed(std::optional<std::uint8_t> address = std::nullopt) {
    // checkLogin is off because each caller has already run RequireLogin; address stays empty
    // unless one is given, as SetDelays gives 0.
    protocol::SendOptions o;
    o.checkLogin = false;
    o.address = address;
    return o;
}

void OnClick(SystemControlPage* page, const char* button, std::function<void()> handler) {
    // Buttons are looked up by object name among the page's children; the page is the connection's
    // context, so the connection ends when the page is destroyed.
    auto* b = page->findChild<QPushButton*>(QString::fromLatin1(button));
    Q_ASSERT(b != nullptr);
    QObject::connect(b, &QPushButton::clicked, page, std::move(handler));
}

// A request read from texts goes on only with a value; otherwise the conversion error or
// the range message is shown and nothing is sent.
template <typename T>
bool Refused(widgets::Host& host, const TextsRead<T>& read) {
    // With no value, a bad text gives the conversion error box; otherwise the read's message is
    // shown as a plain message.
    if (read.value) return false;
    if (read.badText)
        host.prompts().error(ConversionErrorText(*read.badText));
    else
        host.prompts().message(read.message);
    return true;
}

template <std::size_t N>
void SetTexts(const std::array<QLineEdit*, N>& edits, const std::array<QString, N>& texts) {
    // Edit i gets text i; the type makes both arrays the same length N.
    for (std::size_t i = 0; i < N; ++i) edits[i]->setText(texts[i]);
}

template <std::size_t N>
std::array<QString, N> Texts(const std::array<QLineEdit*, N>& edits) {
    std::array<QString, N> texts;
    for (std::size_t i = 0; i < N; ++i) texts[i] = edits[i]->text();
    return texts;
}

// Order matters: the auto-query guard, then login, then the strict read. No texts are read and
// nothing is sent while an automatic query runs or without login.
void SetDelays(widgets::Host& host, SystemControlPage* page) {
    if (widgets::RefuseWhileAutoQueryRuns(host)) return;
    if (!host.session().RequireLogin()) return;
    const auto read = ReadDelayTexts(Texts(page->delayEdits()));
    if (Refused(host, read)) return;
    // The delays always go to bus address 0.
    host.session().sendRequest(code::kWriteDelays, EncodeOverCurrentDelays(*read.value),
                               LoginPassed(std::uint8_t{0}));
}

void SetCapacity(widgets::Host& host, SystemControlPage* page) {
    // Writing the rated capacity changes the module like any other write: login first.
    if (!host.session().RequireLogin()) return;
    // Unlike the delays, life and history writes, no auto-query guard is checked here, and no
    // address is given.
    const auto read = ReadCapacityText(page->capacityEdit()->text());
    if (Refused(host, read)) return;
    host.session().sendRequest(code::kWriteRatedCapacity, EncodeRatedCapacity(*read.value),
                               LoginPassed());
}

void SetLife(widgets::Host& host, SystemControlPage* page) {
    if (widgets::RefuseWhileAutoQueryRuns(host)) return;
    if (!host.session().RequireLogin()) return;
    // The life counters are the value column of the life grid, read as a whole.
    const auto read = ReadLifeTexts(SystemControlPage::valueColumn(page->lifeGrid()));
    if (Refused(host, read)) return;
    host.session().sendRequest(code::kWriteLife, EncodeLifeCounters(*read.value), LoginPassed());
}

void SetHistory(widgets::Host& host, SystemControlPage* page) {
    if (widgets::RefuseWhileAutoQueryRuns(host)) return;
    if (!host.session().RequireLogin()) return;
    // Four integer texts from the history grid's value column, one per counter in RunHistory
    // order.
    const auto read = ReadIntegerTexts<4>(SystemControlPage::valueColumn(page->historyGrid()));
    if (Refused(host, read)) return;
    host.session().sendRequest(code::kWriteRunHistory, bms::EncodeRunHistory(*read.value),
                               LoginPassed());
}

void SetClock(widgets::Host& host, SystemControlPage* page) {
    if (!host.session().RequireLogin()) return;
    // The clock edits are read together; only a complete valid block is encoded and sent.
    const auto read = ReadClockTexts(Texts(page->clockEdits()));
    if (Refused(host, read)) return;
    host.session().sendRequest(code::kSetClock, protocol::EncodeClockBlock(*read.value),
                               LoginPassed());
}

void ShowVersion(SystemControlPage* page, const VersionBlock& version) {
    const VersionTexts texts = VersionTextsOf(version);
    QTableWidget* grid = page->versionGrid();
    // Row 1 holds the four version numbers in columns 0..3, and row 3 holds the hardware and
    // function texts.
    for (int c = 0; c < 4; ++c)
        grid->item(1, c)->setText(texts.numbers[static_cast<std::size_t>(c)]);
    // The short form carries no texts: both cells are emptied.
    grid->item(3, 0)->setText(texts.hardware);
    grid->item(3, 1)->setText(texts.function);
    // The cells elide a long text; the tip holds all of it.
    grid->item(3, 0)->setToolTip(texts.hardware);
    grid->item(3, 1)->setToolTip(texts.function);
}

void ShowRunHistory(SystemControlPage* page, const bms::RunHistory& history) {
    QTableWidget* grid = page->historyGrid();
    // Rows 0..3 of column 1 take the four counters in order; the reason's text then goes beside
    // the code in row 3, column 2.
    for (int r = 0; r < 4; ++r)
        grid->item(r, 1)->setText(QString::number(history[static_cast<std::size_t>(r)]));
    // The reason in the window's language (a source text of the records context).
    widgets::SetItemText(grid, 3, 2,
                         qor::TrText{"records", bms::ExitReasonText(history[3]).data()});
}

void RegisterAnswers(widgets::Host& host, SystemControlPage* page) {
    protocol::ProtocolSession& s = host.session();
    // Each answer handler only fills the page: the decoded block goes straight into the edits or
    // grids it was read for.
    s.onAnswer(kOverCurrentDelaysAnswer, [page](const OverCurrentDelays& delays) {
        SetTexts(page->delayEdits(), DelayTexts(delays));
    });
    s.onAnswer(kRatedCapacityAnswer, [page](const RatedCapacity& capacity) {
        page->capacityEdit()->setText(CapacityText(capacity));
    });
    s.onAnswer(protocol::kClockAnswer, [page](const protocol::ClockBlock& clock) {
        SetTexts(page->clockEdits(), ClockTexts(clock));
    });
    s.onAnswer(kVersionAnswer, [page, &host](const VersionBlock& v) {
        ShowVersion(page, v);
        const VersionTexts texts = VersionTextsOf(v);
        // The host gets the first three numbers joined by dots and the fourth after a space:
        // numbers 1, 2, 3 and 7 give "1.2.3 7".
        host.setModuleVersion(texts.numbers[0] + u'.' + texts.numbers[1] + u'.' + texts.numbers[2] +
                              u' ' + texts.numbers[3]);
    });
    s.onAnswer(bms::kRunHistoryAnswer,
               [page](const bms::RunHistory& h) { ShowRunHistory(page, h); });
    // Only an acknowledgement with status 0 reaches a handler: the box says what the module
    // did, not what was asked. No event loop of its own while a frame is handled.
    s.registerHandler(code::Response(code::kBuzzerOff), [&host](const protocol::Frame&) {
        host.prompts().message(common::Tr(QOR_TEXT("bms", "成功关闭蜂鸣器!")), widgets::Wait::No);
    });
}

}  // namespace

widgets::FeaturePages MakeSystemControlFeature(widgets::Host& host) {
    auto* page = new SystemControlPage;
    protocol::ProtocolSession& s = host.session();
    // command(c) makes a click handler that sends code c as a bare command; it captures the
    // session by reference, so the session must outlive the page's buttons.
    const auto command = [&s](std::uint8_t c) { return [&s, c] { s.SendCommand(c); }; };

    OnClick(page, "B_Checkdistime", command(code::kReadDelays));
    // Fills the delay edits with the default milliseconds only; nothing is sent until B_Setdistime
    // is clicked.
    OnClick(page, "Loadvalues", [page] {
        std::array<QString, 4> texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = QString::number(kDelayDefaultsMs[i]);
        SetTexts(page->delayEdits(), texts);
    });
    OnClick(page, "B_Setdistime", [&host, page] { SetDelays(host, page); });
    OnClick(page, "Getcap", command(code::kReadRatedCapacity));
    OnClick(page, "Setcap", [&host, page] { SetCapacity(host, page); });
    OnClick(page, "Openchlimit", command(code::kCurrentLimitOn));
    OnClick(page, "Closechlimit", command(code::kCurrentLimitOff));
    OnClick(page, "B_SetLife", [&host, page] { SetLife(host, page); });
    OnClick(page, "B_GetHistory", command(code::kExitHistory));
    OnClick(page, "B_SetHistory", [&host, page] { SetHistory(host, page); });
    OnClick(page, "B_OpenChg", command(code::kChargeOn));
    OnClick(page, "B_CloseChg", command(code::kChargeOff));
    OnClick(page, "B_OpenDis", command(code::kDischargeOn));
    OnClick(page, "B_CloseDis", command(code::kDischargeOff));
    OnClick(page, "B_OpenSpeaker", command(code::kBuzzerOn));
    OnClick(page, "B_CloseSpeaker", command(code::kBuzzerOff));
    OnClick(page, "B_GetVer", command(code::kVersion));
    // Fills the clock edits with this computer's current time; SysDate_Set is what sends it.
    OnClick(page, "GetNowDate", [page] {
        SetTexts(page->clockEdits(), ClockTexts(ClockOf(QDateTime::currentDateTime())));
    });
    OnClick(page, "Sysdate_Get", command(code::kReadClock));
    OnClick(page, "SysDate_Set", [&host, page] { SetClock(host, page); });

    // Answers are registered once for this page; the serial-number controls then go into the
    // page's own area.
    RegisterAnswers(host, page);
    serial_numbers::AddSerialNumberControls(host, page->serialNumberArea());
    return {{page}};
}

}  // namespace qor::bms
