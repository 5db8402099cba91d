// The view of a table control.
#include "platform/view_tables.h"

#include <QHeaderView>
#include <QTableWidget>
#include <cstddef>

namespace view {
namespace {

// Shows the control's cells and passes the person's choice of a cell back to ui. Qt counts rows
// and columns from 0 and ui from 1, so the index shifts by one on each crossing.
class TableView : public KindView<QTableWidget> {
public:
    TableView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        w_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        w_->setTabKeyNavigation(false);  // Tab leaves the table; the arrows go from cell to cell
        w_->setSelectionBehavior(QAbstractItemView::SelectRows);
        w_->verticalHeader()->setVisible(false);
        connect(w_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
            // Qt reports -1 for row and column when the table has no current cell, for instance
            // once its last row goes; that is no choice to pass on.
            if (live() && row >= 0 && column >= 0) {
                setByPerson(panel_, control_, [cell = ui::TableCell{row + 1, column + 1}](int panel, int control) {
                    ui::setActiveCell(panel, control, cell);
                });
            }
        });
    }

protected:
    void mirror() override {
        const int rows = ui::tableRows(panel_, control_);
        const int columns = ui::tableColumns(panel_, control_);
        // Shrinking deletes the items cut off; growing adds cells that have no item yet, which is
        // why the loop below tests for null.
        w_->setRowCount(rows);
        w_->setColumnCount(columns);
        const auto texts = ui::cells(panel_, control_);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                auto* item = w_->item(row, column);
                if (item == nullptr) {
                    item = new QTableWidgetItem;
                    // The table owns the item from here on and deletes it, so later calls can
                    // reuse it.
                    w_->setItem(row, column, item);
                }
                item->setText(unicode(texts[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]));
                item->setBackground(colour(ui::cellBackground(panel_, control_, row + 1, column + 1)));
            }
        }
        const ui::TableCell active = ui::activeCell(panel_, control_);
        // An active cell beyond the present size leaves the table's current cell as it is.
        if (active.row <= rows && active.column <= columns) {
            w_->setCurrentCell(active.row - 1, active.column - 1);
        }
        applyColours();
    }
};

}  // namespace

ControlView* makeTableView(int panel, int control, QWidget* content) {
    return new TableView(panel, control, content);
}

}  // namespace view
