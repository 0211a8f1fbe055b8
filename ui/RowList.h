#pragma once

#include <span>

class QAbstractItemModel;
class QTableView;

// A list of records, one a row, that stays fast with any number of rows:
// fixed row heights, whole rows selected one at a time, nothing edited in
// place. The columns share out the list's width less a scroll bar, each
// taking its shares of nParts; the rest stays empty.
void SetUpRowList(QTableView& list, QAbstractItemModel& model, std::span<const int> shares, int nParts);
