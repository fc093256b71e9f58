/*
 * Drives TCommForm, the serial port dialog, through child widgets found by object name. setPorts
 * fills the port combo from PortChoice entries plus a remembered port, and setCurrentBaud sets the
 * baud combo. portText and baudText hand back whatever text the two combos show, whether chosen or
 * typed. The tests cover the initial combo contents and states, captions and fixed size,
 * acceptance by the button, keeping the remembered port, the two-column popup, and typed values.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "serial/comm_form.h"

namespace qor::serial {
namespace {

// Collects every item's text in order, so a combo's whole list can be compared at once.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Wraps each path as a PortChoice with an empty detail, for tests that only care about paths.
QList<PortChoice> Plain(const QStringList& paths) {
    QList<PortChoice> choices;
    for (const QString& path : paths) choices.append({path, {}});
    return choices;
}

TEST(TCommForm, combosHaveTheirItemsShownTextAndState) {
    TCommForm form;
    const struct {
        const char* name;
        QStringList items;
        const char* shown;
        bool enabled;
        bool editable;
    } cases[] = {
        {"TECB_ComPort", {}, "", true, true},
        {"TECB_BaudRate",
         {"2400", "4800", "9600", "19200", "38400", "57600", "115200"},
         "9600",
         true,
         true},
        {"TECB_DataBits", {"5", "6", "7", "8"}, "8", false, false},
        {"TECB_Parity", {"None"}, "None", false, false},
        {"TECB_StopBits", {"1", "2"}, "1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = form.findChild<QComboBox*>(QString::fromLatin1(c.name));
        // ASSERT_NE returns from the whole test, so a missing combo also skips the remaining
        // cases.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Items(box), c.items);
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(box->isEnabled(), c.enabled);
        EXPECT_EQ(box->isEditable(), c.editable);
    }
}

TEST(TCommForm, captionsLabelsAndFixedSize) {
    TCommForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("串口设置"));
    const struct {
        const char* name;
        const char* text;
    } labels[] = {{"TAL_ComPort", "串口号："},
                  {"TAL_BaudRate", "波特率："},
                  {"TAL_DataBits", "数据位："},
                  {"TAL_Parity", "校验位："},
                  {"TAL_StopBits", "停止位："}};
    for (const auto& l : labels) {
        auto* label = form.findChild<QLabel*>(QString::fromLatin1(l.name));
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text)) << l.name;
    }
    auto* button = form.findChild<QPushButton*>(QStringLiteral("TeEffectButton1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("确定并打开串口"));

    // The size is checked only after show() and a pass of the event loop; equal minimum and
    // maximum sizes mean the dialog cannot be resized.
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
}

TEST(TCommForm, effectButtonAcceptsWithTheShownTexts) {
    TCommForm form;
    // The button click must accept the dialog exactly once, after which portText and baudText
    // report the port and baud set here.
    form.setPorts(Plain({"/dev/ttyS0", "/dev/ttyUSB0"}), "/dev/ttyS0");
    form.setCurrentBaud(115200);
    QSignalSpy accepted(&form, &QDialog::accepted);
    form.open();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("TeEffectButton1")),
                      Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.portText(), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(form.baudText(), QStringLiteral("115200"));
}

// The remembered port is always listed and shown: changing only the baud rate must not
// replace it with another port.
TEST(TCommForm, rememberedPortIsAlwaysListedAndShown) {
    const QStringList system{"/dev/pts/3", "/dev/ttyS0", "/dev/ttyUSB0"};
    const struct {
        QStringList ports;
        const char* current;
        QStringList items;
        const char* shown;
    } cases[] = {
        {system, "/dev/ttyS0", system, "/dev/ttyS0"},
        {system, "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
         QStringList{"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"} + system,
         "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
        {system, "", system, "/dev/ttyUSB0"},
        {{}, "/dev/pts/5", {"/dev/pts/5"}, "/dev/pts/5"},
        {{}, "", {}, ""},
    };
    // One form serves every case, so each setPorts call must replace the previous list rather than
    // add to it.
    TCommForm form;
    auto* box = form.findChild<QComboBox*>(QStringLiteral("TECB_ComPort"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        form.setPorts(Plain(c.ports), QString::fromLatin1(c.current));
        EXPECT_EQ(Items(box), c.items);
        EXPECT_EQ(form.portText(), QString::fromLatin1(c.shown));
    }
}

// Each entry shows its path with the system's detail beside it in the list; the box itself and
// what the dialog hands back are the chosen entry's path alone, a stable link when that entry
// was chosen.
TEST(TCommForm, entriesShowTheirDetailAndTheChoiceIsThePath) {
    const QString link = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    const QList<PortChoice> ports{
        {"/dev/pts/3", ""},
        {"/dev/ttyS0", ""},
        {"/dev/ttyUSB0", "FT232R USB UART, FTDI, usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
        {link, "/dev/ttyUSB0, FT232R USB UART, FTDI"},
    };
    TCommForm form;
    form.setPorts(ports, "/dev/ttyS0");
    auto* box = form.findChild<QComboBox*>(QStringLiteral("TECB_ComPort"));
    const QAbstractItemModel* model = box->model();
    // Column 0 of the combo's model holds each path and column 1 its detail, while itemText reads
    // only the path.
    ASSERT_EQ(model->rowCount(), ports.size());
    for (int row = 0; row < model->rowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model->index(row, 0).data().toString(), ports[row].path);
        EXPECT_EQ(model->index(row, 1).data().toString(), ports[row].detail);
        EXPECT_EQ(box->itemText(row), ports[row].path);
    }

    form.show();
    // The popup is measured only after the form is exposed and the view is visible, so its row
    // geometry is laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    box->showPopup();
    const QAbstractItemView* view = box->view();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }));
    // Row 2's detail must start to the right of its path and end within the viewport's width.
    const QRect detail = view->visualRect(model->index(2, 1));
    EXPECT_GT(detail.left(), view->visualRect(model->index(2, 0)).left()) << "beside the path";
    EXPECT_LE(detail.right(), view->viewport()->width()) << "the detail is not cut off";
    box->hidePopup();

    const struct {
        int row;
        QString chosen;
    } choices[] = {{3, link}, {2, "/dev/ttyUSB0"}, {0, "/dev/pts/3"}};
    // Choosing a row puts only its path in the line edit, including the long by-id link in row 3.
    for (const auto& c : choices) {
        box->setCurrentIndex(c.row);
        EXPECT_EQ(box->lineEdit()->text(), c.chosen);
        EXPECT_EQ(form.portText(), c.chosen);
    }
}

TEST(TCommForm, typedPortAndBaudAreReturnedAsTyped) {
    TCommForm form;
    // setPorts is called here without a current port.
    form.setPorts(Plain({"/dev/ttyS0"}));
    auto* port = form.findChild<QComboBox*>(QStringLiteral("TECB_ComPort"));
    auto* baud = form.findChild<QComboBox*>(QStringLiteral("TECB_BaudRate"));
    // Typed text replaces the shown text without adding list items, and a non-numeric baud such as
    // abc comes back unchanged.
    port->lineEdit()->clear();
    QTest::keyClicks(port->lineEdit(), "/dev/pts/12");
    baud->lineEdit()->clear();
    QTest::keyClicks(baud->lineEdit(), "abc");
    EXPECT_EQ(form.portText(), QStringLiteral("/dev/pts/12"));
    EXPECT_EQ(form.baudText(), QStringLiteral("abc"));
    EXPECT_EQ(port->count(), 1) << "typing does not add list entries";
}

TEST(TCommForm, currentBaudOutsideTheListIsShown) {
    TCommForm form;
    const struct {
        int baud;
        const char* shown;
    } cases[] = {{2400, "2400"}, {115200, "115200"}, {1200, "1200"}, {9600, "9600"}};
    // 1200 is not in the standard list yet is still shown, and each call replaces the previous
    // baud on the same form.
    for (const auto& c : cases) {
        form.setCurrentBaud(c.baud);
        EXPECT_EQ(form.baudText(), QString::fromLatin1(c.shown));
    }
}

}  // namespace
}  // namespace qor::serial
