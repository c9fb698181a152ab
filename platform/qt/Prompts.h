#pragma once
// The message box and the file prompts of the forms. Tests can answer them
// through PromptSeam instead of real dialogs.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace platform {

// Modal box with the text as given, the application name as title and OK.
void ShowMessage(const QString& text, QWidget* parent = nullptr);

// Asks for a map file to open; the name need not exist. nullopt on cancel.
std::optional<QString> PromptOpenFile(QWidget* parent);

// Asks for the file to save to, starting at proposed (empty: none); an
// existing file is taken without asking. nullopt on cancel.
std::optional<QString> PromptSaveFile(QWidget* parent, const QString& proposed);

enum class TSaveChoice { Save, Discard, Cancel };

// Asks "Save changes to the map before closing?" with Save, Discard and
// Cancel (Esc and the close box give Cancel).
TSaveChoice AskSaveChanges(QWidget* parent);

// While a sink or answer is set, the prompts above call it instead of
// opening a dialog.
class PromptSeam {
public:
    using MessageSink = std::function<void(const QString& text)>;
    using FileAnswer = std::function<std::optional<QString>(bool save, const QString& proposed)>;
    using SaveChoiceAnswer = std::function<TSaveChoice()>;

    static void SetMessageSink(MessageSink sink);
    static void SetFileAnswer(FileAnswer answer);
    static void SetSaveChoiceAnswer(SaveChoiceAnswer answer);
    static void Reset();
};

} // namespace platform
