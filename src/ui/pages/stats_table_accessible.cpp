/*
 * Makes a widget that paints a whole table as one picture read as a table with a header row and
 * cells. make_accessible_table stores a pointer to the caller's TableCells in a dynamic property
 * of the widget, and installs, once per process, a factory that answers only widgets carrying that
 * property. The TableAccessible it returns reads the texts through that pointer on every request,
 * so later changes to the TableCells are heard without a new interface. It makes one
 * CellAccessible per header and body cell, registers each with QAccessible and deletes them all
 * when the table's shape changes or the interface goes. Each cell keeps a pointer back to its
 * table and asks it for its text and rectangle.
 */
#include "ui/pages/stats_table_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>

#include <vector>

namespace clavora {

namespace {

// The property both the factory and the table read; a widget carrying it is taken for a drawn
// table.
constexpr const char* CELLS_PROPERTY = "clavora_table_cells";

// Declared ahead because each cell points back to the table it belongs to.
class TableAccessible;

// One cell of the drawn table; row -1 is the header row.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // The table is not owned by the cell; the cell is deleted by the table through QAccessible.
    CellAccessible(TableAccessible* table, int row, int column)
        : _table(table)
        , _row(row)
        , _column(column)
    {
    }

    bool isValid() const override { return true; }
    // No QObject stands behind a cell; it exists only as an accessible interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return _row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }
    // Only the table-cell interface is offered; any other kind asked for gives null.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return _column; }
    int rowIndex() const override { return _row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    TableAccessible* _table;
    int _row;
    int _column;
};

// The grid of children is the header row followed by the body rows, so child index = (row + 1) *
// columns + column.
class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Table)
    {
    }
    ~TableAccessible() override { _drop_cells(); }

    // Reads the TableCells pointer back from the widget's property; null when the property holds
    // none.
    const TableCells* cells() const
    {
        return static_cast<const TableCells*>(widget()->property(CELLS_PROPERTY).value<void*>());
    }
    int columns() const { return cells() ? int(cells()->header.size()) : 0; }
    int rows() const { return cells() ? int(cells()->rows.size()) : 0; }
    // Header ["Date", "CPM"]: cell_text(-1, 1) gives "CPM", cell_text(0, 1) gives rows[0][1], and
    // a column past the header, or a row shorter than the header, gives an empty string.
    QString cell_text(int row, int column) const
    {
        const TableCells* c = cells();
        if (!c || column < 0 || column >= c->header.size())
            return {};
        if (row < 0)
            return c->header[column];
        return row < c->rows.size() ? c->rows[row].value(column) : QString();
    }
    QAccessibleInterface* cell(int row, int column) const
    {
        _ensure_cells();
        // With 6 columns, row 0 column 2 gives (0 + 1) * 6 + 2 = 8, just after the six header
        // cells; header cell 2 is index 2.
        const int index = (row + 1) * columns() + column;
        return index >= 0 && index < int(_cells.size()) ? _cells[std::size_t(index)] : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    int childCount() const override
    {
        _ensure_cells();
        return int(_cells.size());
    }
    QAccessibleInterface* child(int index) const override
    {
        _ensure_cells();
        return index >= 0 && index < int(_cells.size()) ? _cells[std::size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < _cells.size(); ++i)
            if (_cells[i] == child)
                return int(i);
        return -1;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return cell(row, column); }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override { return cell_text(-1, column); }
    int columnCount() const override { return columns(); }
    QString rowDescription(int) const override { return {}; }
    int rowCount() const override { return rows(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // An even split of the widget's rectangle, independent of the painted column widths: rows() +
    // 1 bands, the header included. A 200-pixel-high widget with 3 rows gives bands of 50, and row
    // 0 starts 50 below the top.
    QRect cell_rect(int row, int column) const
    {
        const QRect all = rect();
        const int n_rows = rows() + 1;
        // A table with no header still divides by at least one.
        const int n_cols = std::max(1, columns());
        const int h = all.height() / std::max(1, n_rows);
        const int w = all.width() / n_cols;
        return {all.x() + column * w, all.y() + (row + 1) * h, w, h};
    }

private:
    // The cells are made when first asked for, and again when the table's size changed: the
    // interface may be made before the page fills the table.
    void _ensure_cells() const
    {
        // 20 rows and 6 columns want 21 * 6 = 126 cells.
        const std::size_t wanted = std::size_t((rows() + 1) * columns());
        // The column check catches a new shape with the same count: 2 rows of 4 and 3 rows of 3
        // both want 12 cells.
        if (_cells.size() == wanted && _made_columns == columns())
            return;
        // The cells are made from const accessors, hence the const_cast.
        auto* self = const_cast<TableAccessible*>(this);
        self->_drop_cells();
        for (int r = -1; r < rows(); ++r)
            for (int col = 0; col < columns(); ++col) {
                auto* made = new CellAccessible(self, r, col);
                // The registered interface gets an id and is deleted by QAccessible through that
                // id.
                self->_ids.push_back(QAccessible::registerAccessibleInterface(made));
                self->_cells.push_back(made);
            }
        self->_made_columns = columns();
    }
    // Deleting by id lets QAccessible free each cell and forget it; both vectors are then cleared,
    // since their pointers are gone.
    void _drop_cells()
    {
        for (const QAccessible::Id id : _ids)
            QAccessible::deleteAccessibleInterface(id);
        _ids.clear();
        _cells.clear();
    }

    std::vector<CellAccessible*> _cells;
    std::vector<QAccessible::Id> _ids;
    // -1 matches no column count, so the first request always builds the cells.
    int _made_columns = -1;
};

QWindow* CellAccessible::window() const { return _table->window(); }
QAccessibleInterface* CellAccessible::parent() const { return _table; }
QAccessibleInterface* CellAccessible::table() const { return _table; }
QString CellAccessible::text(QAccessible::Text t) const
{
    // Only the name carries the cell's text; other kinds of text are empty.
    return t == QAccessible::Name ? _table->cell_text(_row, _column) : QString();
}
QRect CellAccessible::rect() const { return _table->cell_rect(_row, _column); }
QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const
{
    if (_row < 0)
        return {};
    // A body cell names the header cell of its column; a header cell names none.
    return {_table->cell(-1, _column)};
}

QAccessibleInterface* table_factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(CELLS_PROPERTY).isValid())
        return new TableAccessible(widget);
    // Null leaves every other object to Qt's other factories and built-in interfaces.
    return nullptr;
}

} // namespace

void make_accessible_table(QWidget* widget, const TableCells* cells)
{
    // The local static runs the installation once, on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(table_factory);
        return true;
    }();
    (void)installed;
    // Only the pointer is stored, not a copy: the TableCells must outlive every read of the
    // widget, and its changes show on the next read.
    widget->setProperty(CELLS_PROPERTY, QVariant::fromValue(static_cast<void*>(const_cast<TableCells*>(cells))));
}

} // namespace clavora
