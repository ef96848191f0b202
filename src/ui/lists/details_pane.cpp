/*
 * Builds the details pane with two unnamed text columns, a label and a stretching value, then lays
 * them out.
 */
#include "ui/lists/details_pane.h"

#include "ui/lists/list_columns.h"

namespace kv::ui {

DetailsPane::DetailsPane(QWidget* parent) : BMultiList(parent) {
  setObjectName("details");
  AddColumn("", TextColumn(kLabel, 256));
  AddColumn("", TextColumn(kValue, 256, BZone::kStretch));
  Relayout();
}

}  // namespace kv::ui
