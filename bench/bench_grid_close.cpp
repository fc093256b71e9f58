// Closing a record grid after a screen reader visited every cell of it: a grid of ROWS x 29
// (the history grid full: 65,536 rows) whose every cell's accessible interface was asked for,
// in the grid and in its fixed first column; the figure is the time the grid takes to go.
// Target: below 1 s.
//   bench_grid_close --benchmark_filter=Close
#include <QAbstractTableModel>
#include <QAccessible>
#include <chrono>
#include <memory>

#include "widgets/frozen_column_view.h"
#include "window_benchmark_main.h"

namespace {

class NumberModel : public QAbstractTableModel {
  public:
    explicit NumberModel(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 29;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return QString::number(index.row() * 29 + index.column());
    }

  private:
    int rows_;
};

void BM_CloseAfterEveryCellVisited(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        NumberModel model(rows);
        auto view = std::make_unique<qor::widgets::FrozenColumnView>();
        view->setModel(&model);
        view->resize(1000, 600);
        view->show();
        for (QTableView* v : {static_cast<QTableView*>(view.get()), view->frozenColumn()}) {
            QAccessibleTableInterface* table =
                QAccessible::queryAccessibleInterface(v)->tableInterface();
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < 29; ++c) benchmark::DoNotOptimize(table->cellAt(r, c));
        }
        const auto start = std::chrono::steady_clock::now();
        view.reset();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
    state.counters["cells"] = 2.0 * rows * 29;
}
BENCHMARK(BM_CloseAfterEveryCellVisited)
    ->Arg(400)
    ->Arg(65536)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return qor::bench::RunWindowBenchmarks(argc, argv);
}
