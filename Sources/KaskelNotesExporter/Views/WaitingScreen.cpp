#include "WaitingScreen.h"

#include <QHBoxLayout>

#include "Labels.h"
#include "Spinner.h"

namespace ombel {

WaitingScreen::WaitingScreen(const QString& text) {
  setObjectName("waiting");
  setMinimumHeight(120);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addStretch(1);
  row->addWidget(new Spinner, 0, Qt::AlignVCenter);
  row->addWidget(makeLabel(text, "waitingText", FontRole::body, Tone::secondary), 0, Qt::AlignVCenter);
  row->addStretch(1);
}

}  // namespace ombel
