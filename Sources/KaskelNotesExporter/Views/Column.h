// Columns and rows with the spacing the screens are drawn with. Items of a column start at the
// leading edge; items of a row are vertically centred and packed towards the leading edge.
#pragma once

#include <QBoxLayout>
#include <QWidget>
#include <initializer_list>

namespace ombel {

// A column without margins that lays out `owner`.
inline QVBoxLayout* makeColumn(QWidget* owner, int spacing) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

// A row of `items`; a negative spacing keeps the style's default.
inline QHBoxLayout* makeRow(int spacing, std::initializer_list<QWidget*> items) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  if (spacing >= 0) row->setSpacing(spacing);
  for (QWidget* item : items) row->addWidget(item, 0, Qt::AlignVCenter);
  row->addStretch(1);
  return row;
}

}  // namespace ombel
