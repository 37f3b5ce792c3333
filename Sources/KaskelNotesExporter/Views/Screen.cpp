/*
 * Walks Qt's circular focus chain once to find the control where a screen's focus starts.
 */
#include "Screen.h"

namespace ombel {

QWidget* Screen::firstControl() {
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
    if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
      return w;
  return nullptr;
}

}  // namespace ombel
