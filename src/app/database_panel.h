// The fourth status-bar panel ("StatusBar1_Panel3") and the forwarder to the shared database
// it reports on. Made only when a database URL is given: a refused URL leaves recording in
// Data.db alone and the panel says why nothing is forwarded.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLabel;
class QStatusBar;

namespace qor::store {
class Forwarder;
struct ForwarderState;
}  // namespace qor::store

namespace qor::app {

class DatabasePanel : public QObject {
    Q_OBJECT

  public:
    // Adds the panel at the end of `bar` (which owns it); the forwarder (not started yet)
    // sends the rows of the record tables of `dataDir`'s Data.db.
    DatabasePanel(QStatusBar* bar, const QString& url, const QString& dataDir);
    ~DatabasePanel() override;

    QLabel* label() const { return label_; }
    // nullptr with a refused URL.
    store::Forwarder* forwarder() const { return forwarder_.get(); }

  private:
    void show(const store::ForwarderState& state);

    QLabel* label_ = nullptr;
    std::unique_ptr<store::Forwarder> forwarder_;
};

}  // namespace qor::app
