#pragma once

#include <QStringList>
#include <QWidget>

namespace clavora {

// What the sessions table holds, for a screen reader: its headings and every row's cells, as
// the picture shows them.
struct TableCells {
    QStringList header;
    QList<QStringList> rows;
};

// Makes `widget` (a table drawn as one picture) read as a table of rows and columns with
// headers; `cells` tells what each cell says. The widget must outlive nothing it is given.
void make_accessible_table(QWidget* widget, const TableCells* cells);

} // namespace clavora
