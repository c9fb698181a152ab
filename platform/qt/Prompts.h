#pragma once
// The message box and the file prompts of the forms. Tests can answer them
// through PromptSeam instead of real dialogs.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace platform {

// Modal box with the text as given, the application name as title and OK.
// informative, when given, says below it what the fixed text leaves out.
void ShowMessage(const QString& text, QWidget* parent = nullptr, const QString& informative = QString());

// What "Bad parameter" leaves out: 'Z: "1.5" is not a number'.
QString NumberProblem(const QString& field, const QString& text);

// Yes/No before a save replaces an existing file that is not the map's own
// (default No). True: replace it.
bool AskReplaceFile(QWidget* parent, const QString& path);
// Overwrite/Cancel before a save replaces the map's own file that another
// program changed since it was loaded or saved; change says how.
bool AskOverwriteChanged(QWidget* parent, const QString& path, const QString& change);

// Asks for a map file to open; the name need not exist. nullopt on cancel.
std::optional<QString> PromptOpenFile(QWidget* parent);

// Asks for the file to save to, starting at proposed (empty: none); an
// existing file is taken without asking. nullopt on cancel.
std::optional<QString> PromptSaveFile(QWidget* parent, const QString& proposed);

enum class TSaveChoice { Save, Discard, Cancel };

// Asks "Save changes to the map before closing?" with Save, Discard and
// Cancel (Esc and the close box give Cancel). replaced names the maps that
// New or Load replaced while their changes were not saved either. When
// only those hold unsaved work (windowChanged false), the question is
// whether to close and lose it, with Discard and Cancel.
TSaveChoice AskSaveChanges(QWidget* parent, bool windowChanged = true, const QStringList& replaced = {});

// While a sink or answer is set, the prompts above call it instead of
// opening a dialog. A message goes to both sinks when both are set.
class PromptSeam {
public:
    using MessageSink = std::function<void(const QString& text)>;
    using FileAnswer = std::function<std::optional<QString>(bool save, const QString& proposed)>;
    using SaveChoiceAnswer = std::function<TSaveChoice()>;
    // The message's text and its informative text (empty when none).
    using DetailSink = std::function<void(const QString& text, const QString& informative)>;
    // The close question with its texts; canSave: Save is offered.
    using CloseAnswer = std::function<TSaveChoice(const QString& text, const QString& informative, bool canSave)>;
    // A Yes/No or Overwrite/Cancel question with its texts; true: go on.
    using QuestionAnswer = std::function<bool(const QString& text, const QString& informative)>;

    static void SetMessageSink(MessageSink sink);
    static void SetMessageDetailSink(DetailSink sink);
    static void SetFileAnswer(FileAnswer answer);
    static void SetSaveChoiceAnswer(SaveChoiceAnswer answer);
    static void SetCloseAnswer(CloseAnswer answer);
    static void SetQuestionAnswer(QuestionAnswer answer);
    static void Reset();
};

} // namespace platform
