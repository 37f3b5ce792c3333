#include "FailedScreen.h"

#include <QFontDatabase>

#include "Buttons.h"
#include "Column.h"
#include "ExportModel.h"
#include "Labels.h"
#include "Text.h"

namespace ombel {

namespace {

QWidget* makeNotAllowed(ExportModel& model, QPushButton*& tryAgain) {
  auto* form = new QWidget;
  form->setObjectName("notAllowed");
  QPushButton* settings = makeStandardButton("Open Automation settings", "openAutomation");
  QObject::connect(settings, &QPushButton::clicked, &model, [&model] { model.open("Privacy_Automation"); });
  tryAgain = makeProminentButton("Try again", "tryAgain");
  QObject::connect(tryAgain, &QPushButton::clicked, &model, &ExportModel::find);

  QVBoxLayout* column = makeColumn(form, 14);
  column->addWidget(makeScreenTitle("The exporter can't reach Notes", "title"));
  column->addWidget(makeLabel(QStringLiteral("Allow Ombel Notes Exporter to control Notes in System Settings "
                                             "\u203A Privacy & Security \u203A Automation, then try again"),
                              "explanation", FontRole::body, Tone::secondary, Wrapping::wrap));
  column->addLayout(makeRow(-1, {settings, tryAgain}));
  return form;
}

// The error's text: callout size in the fixed-width face, at most four lines, selectable.
QLabel* makeMessage() {
  QLabel* message = makeLabel({}, "failureMessage", FontRole::callout, Tone::secondary, Wrapping::wrap);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(roleFont(FontRole::callout).pointSizeF());
  message->setFont(font);
  message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message->setMaximumHeight(4 * QFontMetrics(font).lineSpacing());
  message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  message->setCursor(Qt::IBeamCursor);
  return message;
}

}  // namespace

FailedScreen::FailedScreen(ExportModel& model) : model_(model) {
  setObjectName("failed");
  notAllowed_ = makeNotAllowed(model, tryAgainAllowed_);

  noAnswer_ = new QWidget;
  noAnswer_->setObjectName("noAnswer");
  message_ = makeMessage();
  tryAgain_ = makeProminentButton("Try again", "tryAgain");
  connect(tryAgain_, &QPushButton::clicked, &model, &ExportModel::find);
  QVBoxLayout* column = makeColumn(noAnswer_, 14);
  column->addWidget(makeScreenTitle("Notes didn't answer", "title"));
  column->addWidget(message_);
  column->addWidget(makeLabel("Open Notes, then try again", "explanation", FontRole::body, Tone::secondary));
  column->addWidget(tryAgain_);

  QVBoxLayout* forms = makeColumn(this, 0);
  forms->addWidget(notAllowed_);
  forms->addWidget(noAnswer_);
}

void FailedScreen::refresh() {
  const auto& failure = model_.failure();
  const bool notAllowed = failure && failure->kind() == ExportModel::Failure::Kind::notAllowed;
  notAllowed_->setVisible(notAllowed);
  noAnswer_->setVisible(!notAllowed);
  const QString message = failure ? qText(failure->message()) : QString();
  message_->setText(message);
  message_->setVisible(!notAllowed && !message.isEmpty());
}

QPushButton* FailedScreen::defaultButton() const {
  return notAllowed_->isHidden() ? tryAgain_ : tryAgainAllowed_;
}

}  // namespace ombel
