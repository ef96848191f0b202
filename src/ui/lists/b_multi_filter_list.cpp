#include "ui/lists/b_multi_filter_list.h"

#include <QValidator>

#include "platform/lock.h"
#include "ui/qt_text.h"
#include "ui/theme_paint.h"

namespace kv::ui {
namespace {

// Refuses text with a character the pane does not accept (typed or pasted).
class FilterValidator final : public QValidator {
 public:
  explicit FilterValidator(const BMultiFilterList& list) : QValidator(nullptr), list_(list) {}
  State validate(QString& input, int&) const override {
    for (QChar c : input) {
      if (!list_.AcceptsChar(c.unicode())) return Invalid;
    }
    return Acceptable;
  }

 private:
  const BMultiFilterList& list_;
};

}  // namespace

BMultiFilterList::BMultiFilterList(QWidget* parent) : BMultiList(parent), filter_(new QLineEdit) {
  filter_->setObjectName("filter");
  filter_->setProperty("controlId", kFilterId);
  filter_->setFont(MakeFont(u"Helv", 10));
  filter_->setPlaceholderText("Filter");
  filter_->setClearButtonEnabled(true);
  auto* validator = new FilterValidator(*this);
  validator->setParent(filter_);
  filter_->setValidator(validator);
  connect(filter_, &QLineEdit::textChanged, this, &BMultiFilterList::FilterChanged);
  AddTopWidget(filter_);
}

// The edit outlives this part of the pane (the window's base deletes it),
// and it may still say its text changed while it goes.
BMultiFilterList::~BMultiFilterList() { filter_->disconnect(this); }

void BMultiFilterList::FilterChanged(const QString& text) {
  // The place is read through the rows of the old filter.
  RememberPlace();
  if (!rows_.SetFilter(ToStringW(text))) return;
  Rebuild();
}

void BMultiFilterList::RememberPlace() {
  ReentrantLock* lock = document_ != nullptr ? Lock() : nullptr;
  if (lock == nullptr) return;
  LockGuard guard(*lock);
  // The place is the current row's record, unless that row was only the
  // stand-in chosen when the place was not found (the user has not moved
  // since): typing a filter that matches nothing and clearing it again
  // finds the row the user had.
  const std::int32_t current = Rows().Current();
  if (current == standIn_) return;
  if (const std::int32_t record = RecordOfRow(current); record >= 0) {
    placeRecord_ = record;
    placeKey_ = RecordKey(record);
  }
}

void BMultiFilterList::Refill() {
  // The place was taken when the current row last moved: the collection has
  // changed since, so the current row's index may name another record now.
  rows_.Invalidate();
  Rebuild();
}

void BMultiFilterList::Reorder() {
  rows_.Invalidate();
  placeRecord_ = -1;
  standIn_ = kNoStandIn;
  if (document_ == nullptr || Lock() == nullptr) return UpdateRows();
  {
    LockGuard guard(*Lock());
    RebuildRows(rows_);
  }
  UpdateRows();
}

void BMultiFilterList::Rebuild() {
  ReentrantLock* lock = document_ != nullptr ? Lock() : nullptr;
  if (lock == nullptr) {
    rows_.Rebuild(0, [](std::int32_t) { return std::u16string_view(); });
    placeRecord_ = -1;
    standIn_ = kNoStandIn;
    return UpdateRows();
  }
  std::int32_t found = -1;
  {
    LockGuard guard(*lock);
    RebuildRows(rows_);
    if (placeRecord_ >= 0) {
      found = rows_.FindPlace(RecordCount(), placeRecord_, placeKey_, [this](std::int32_t r) { return RecordKey(r); });
    }
  }
  Rows().SetCount(RowCount());
  Rows().SetCurrent(found >= 0 ? found : 0);
  standIn_ = found >= 0 ? kNoStandIn : Rows().Current();
  AfterMove();
}

}  // namespace kv::ui
