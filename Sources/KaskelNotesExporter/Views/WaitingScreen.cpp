/*
 * Shows a spinner beside a text fixed at construction; the spinner animates by itself, so the
 * screen needs no refresh.
 */
#include "WaitingScreen.h"

#include <QHBoxLayout>

#include "Accessible.h"
#include "Labels.h"
#include "Spinner.h"

namespace ombel {

WaitingScreen::WaitingScreen(const QString& text) {
  setObjectName("waiting");
  setMinimumHeight(120);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  // This stretch and the equal one at the end share the spare width, which centres the pair.
  row->addStretch(1);
  auto* spinner = new Spinner;
  describe(*spinner, "The exporter is waiting for Notes", "Working");
  QLabel* label = makeLabel(text, "waitingText", FontRole::body, Tone::secondary);
  describe(*label, "Status");
  row->addWidget(spinner, 0, Qt::AlignVCenter);
  row->addWidget(label, 0, Qt::AlignVCenter);
  row->addStretch(1);
}

}  // namespace ombel
