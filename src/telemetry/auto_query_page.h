// The automatic-query page TS_AutoQuery: the row captions SG_AutoQueryTitle beside the
// growing sample table SG_AutoQuery, and the hidden auto-save controls, which have no effect.
#pragma once

#include "protocol/tr_text.h"

#include <QString>
#include <QWidget>
#include <cstdint>

#include "telemetry/module_telemetry.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QTableView;
class QTableWidget;

namespace qor::telemetry {

class AutoQueryModel;
class AutoQueryWindowModel;

class AutoQueryPage : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("    自动查询    ");
    static inline const QString kDigitsOnlyText =
        QStringLiteral(QOR_TRANSLATE_NOOP("telemetry", "不可输入非数字字符！"));

    explicit AutoQueryPage(QWidget* parent = nullptr);

    // The auto-query writer: adds the next sample column (SOCHealth from the last status
    // words) and scrolls the table to its right end.
    void addSample(const ModuleTelemetry& t, std::uint32_t socHealth);

    // The whole table; the grid shows a window of it.
    AutoQueryModel* model() const { return model_; }
    QTableView* sampleGrid() const { return grid_; }  // SG_AutoQuery
    // The horizontal scroll bar of SG_AutoQuery: its value is the first column shown.
    QScrollBar* sampleScrollBar() const { return scrollBar_; }
    int firstShownColumn() const;
    // Columns wholly inside the grid's viewport.
    int fullyVisibleColumns() const;
    QTableWidget* titleGrid() const { return titleGrid_; }       // SG_AutoQueryTitle
    QLineEdit* autoSaveCountEdit() const { return countEdit_; }  // E_AutoSaveClear
    QCheckBox* autoSaveBox() const { return autoSaveBox_; }      // CB_AutoSaveClear

  signals:
    // E_AutoSaveClear refused a key that is not a digit; the window shows the text in a box.
    void nonDigitRefused(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void syncWindow();

    AutoQueryModel* model_ = nullptr;
    AutoQueryWindowModel* window_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    QTableView* grid_ = nullptr;
    QTableWidget* titleGrid_ = nullptr;
    QLineEdit* countEdit_ = nullptr;
    QCheckBox* autoSaveBox_ = nullptr;
    QLabel* countLabel_ = nullptr;
};

}  // namespace qor::telemetry
