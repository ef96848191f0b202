/*
 * Builds the parse progress frame: a label over a centred cancel button whose click is passed on
 * as cancelParsing, sized to its text and centred in its parent.
 */
#include "ui/parsing_popup.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::ui {

ParsingPopup::ParsingPopup(QWidget* parent)
    : QFrame(parent), label_(new QLabel), cancel_(new QPushButton("Cancel parsing")) {
  setObjectName("parsingPopup");
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(2);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  connect(cancel_, &QPushButton::clicked, this, &ParsingPopup::cancelParsing);
}

void ParsingPopup::SetText(const QString& text) {
  label_->setText(text);
  Place();
}

QString ParsingPopup::Text() const { return label_->text(); }

void ParsingPopup::Place() {
  adjustSize();
  // Sizes to the contents first, so the centring uses the new size; a popup larger than its parent
  // gets negative coordinates.
  if (parentWidget() != nullptr) move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
}

}  // namespace kv::ui
