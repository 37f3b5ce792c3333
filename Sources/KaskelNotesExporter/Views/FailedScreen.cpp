/*
 * Builds both forms of the failure up front and lets refresh show the one that fits the model's
 * failure. Each form has its own "Try again", and both run the model's find. defaultButton follows
 * the form that refresh left showing, so refresh has to run before the screen is shown or asked
 * for its button, as ExporterView does.
 */
#include "FailedScreen.h"

#include <QFontDatabase>

#include "Accessible.h"
#include "Buttons.h"
#include "Column.h"
#include "ExportModel.h"
#include "Labels.h"
#include "Text.h"

namespace ombel {

namespace {

const QString automationAdvice = QStringLiteral(
    "Allow Ombel Notes Exporter to control Notes in System Settings \u203A Privacy & Security \u203A "
    "Automation, then try again");

// Hands its "Try again" back through the reference, since the screen needs it later as the default
// button while the form itself is all that is returned.
QWidget* makeNotAllowed(ExportModel& model, QPushButton*& tryAgain) {
  auto* form = new QWidget;
  form->setObjectName("notAllowed");
  QPushButton* settings = makeStandardButton("Open Automation settings", "openAutomation");
  // The model is the connection's context as well as the captured reference, so the connection
  // ends with the model and the lambda can't run after it.
  QObject::connect(settings, &QPushButton::clicked, &model, [&model] { model.open("Privacy_Automation"); });
  describe(*settings, "Opens the Automation list in System Settings");
  tryAgain = makeProminentButton("Try again", "tryAgain");
  QObject::connect(tryAgain, &QPushButton::clicked, &model, &ExportModel::find);
  describe(*tryAgain, "Asks Notes for its folders again");
  QLabel* title = makeScreenTitle("The exporter can't reach Notes", "title");
  describe(*title, "Screen title");
  QLabel* explanation = makeLabel(keepTogether(automationAdvice, u"System Settings \u203A"), "explanation",
                                  FontRole::body, Tone::secondary, Wrapping::wrap);
  describe(*explanation, "How to allow it", automationAdvice);

  QVBoxLayout* column = makeColumn(form, 14);
  column->addWidget(title);
  column->addWidget(explanation);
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
  // The limit follows the font: a line spacing of 15 pixels gives 60. Longer text is cut at the
  // bottom, and the alignment to the top keeps its first lines in view.
  message->setMaximumHeight(4 * QFontMetrics(font).lineSpacing());
  // Qt sets the label's focus policy to clicks only in this call, so the policy for Tab has to be
  // set after it.
  message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  message->setCursor(Qt::IBeamCursor);
  // Tab reaches it too, so that the keyboard can select the words and copy them.
  message->setFocusPolicy(Qt::StrongFocus);
  describe(*message, "The message from Notes");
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
  describe(*tryAgain_, "Asks Notes for its folders again");
  QLabel* title = makeScreenTitle("Notes didn't answer", "title");
  describe(*title, "Screen title");
  QLabel* explanation =
      makeLabel("Open Notes, then try again", "explanation", FontRole::body, Tone::secondary);
  describe(*explanation, "What to do");
  QVBoxLayout* column = makeColumn(noAnswer_, 14);
  column->addWidget(title);
  column->addWidget(message_);
  column->addWidget(explanation);
  column->addWidget(tryAgain_);

  QVBoxLayout* forms = makeColumn(this, 0);
  forms->addWidget(notAllowed_);
  forms->addWidget(noAnswer_);
}

void FailedScreen::refresh() {
  // The model may hold no failure; the form for no answer then shows without a message, and an
  // empty message is hidden too so that it leaves no gap.
  const auto& failure = model_.failure();
  const bool notAllowed = failure && failure->kind() == ExportModel::Failure::Kind::notAllowed;
  notAllowed_->setVisible(notAllowed);
  noAnswer_->setVisible(!notAllowed);
  const QString message = failure ? qText(failure->message()) : QString();
  message_->setText(message);
  message_->setVisible(!notAllowed && !message.isEmpty());
}

// isHidden tells what refresh set on the form itself, so the choice is right even while the window
// is not on screen.
QPushButton* FailedScreen::defaultButton() const {
  return notAllowed_->isHidden() ? tryAgain_ : tryAgainAllowed_;
}

}  // namespace ombel
