// The pages "历史告警" (TS_HisAlarm) and "自动保存TSBS数据" (TS_AutoTSBSData): a row of
// buttons above a record grid, and the recent-records dialog TGetHisSet. Views only: the
// records feature decides what the buttons do.
#pragma once

#include "protocol/tr_text.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <span>

#include "records/record_model.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace qor::records {

struct PageButton {
    const char* name;
    TrText caption;
};

class RecordPage : public QWidget {
    Q_OBJECT
  public:
    // The grid `gridName` over `model`, with these column widths, below these buttons.
    RecordPage(const QString& objectName, const QString& gridName, RecordGridModel* model,
               std::span<const int> columnWidths, std::span<const PageButton> buttons,
               QWidget* parent = nullptr);

    RecordGridModel* model() const { return model_; }
    QTableView* grid() const { return grid_; }
    QPushButton* button(const char* name) const;

  private:
    RecordGridModel* model_;
    QTableView* grid_ = nullptr;  // a view whose first column stays in place
};

// "读取部分记录设置": how many of the most recent history records to read.
class RecentRecordsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit RecentRecordsDialog(QWidget* parent = nullptr);

    QLineEdit* countEdit() const { return edit_; }      // GetHisSetNum
    QPushButton* confirmButton() const { return ok_; }  // GetHis1

  private:
    QLineEdit* edit_;
    QPushButton* ok_;
};

}  // namespace qor::records
