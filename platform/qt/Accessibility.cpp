/*
 * Copies captions already visible on a form into its controls' accessible names, finding both
 * widgets by object name and skipping pairs where either is absent.
 */
#include "platform/qt/Accessibility.h"

#include <QGroupBox>
#include <QLabel>

namespace platform {

QString AccessibleCaption(const QString& caption)
{
    QString s = caption.trimmed();
    while (s.endsWith(':'))
        s.chop(1);
    return s.trimmed();
}

void NameControlsByLabels(QWidget* form, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    for (const auto& [controlName, labelName] : pairs) {
        auto* control = form->findChild<QWidget*>(controlName);
        auto* named = form->findChild<QWidget*>(labelName);
        if (!control || !named)
            continue;
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(named)) {
            caption = label->text();
            // The buddy link also lets the label's mnemonic key move focus to the control.
            label->setBuddy(control);
        } else if (auto* group = qobject_cast<QGroupBox*>(named)) {
            caption = group->title();
        }
        // A named widget of any other kind leaves the caption empty.
        control->setAccessibleName(AccessibleCaption(caption));
    }
}

} // namespace platform
