/*
 * Installs a Qt accessibility factory that describes named, non-editable combo boxes with their
 * given name and their current choice as the value. nameComboBox sets the name and drops any
 * description Qt built earlier, so the factory is used the next time one is asked for.
 */
#include "platform/widgets/NamedComboBox.h"

#include <QAccessibleWidget>
#include <QComboBox>

namespace {
class NamedComboBox final : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // Only Value is overridden to return the current text; Name and the other kinds come from
    // QAccessibleWidget, which reads the accessible name.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return static_cast<const QComboBox*>(widget())->currentText();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* namedComboBox(const QString&, QObject* object)
{
    auto* box = qobject_cast<QComboBox*>(object);
    // Returning null tells Qt to build its usual description, so unnamed and editable boxes keep
    // Qt's default behaviour.
    if (!box || box->accessibleName().isEmpty() || box->isEditable())
        return nullptr;
    return new NamedComboBox(box);
}
} // namespace

void nameComboBox(QComboBox& box, const QString& name)
{
    // A function-local static installs the factory once per process, however many boxes are named.
    static const bool installed = [] {
        QAccessible::installFactory(namedComboBox);
        return true;
    }();
    Q_UNUSED(installed);
    box.setAccessibleName(name);
    // Filling the box in made Qt's own description of it already: dropped, the next one asked
    // for is made above.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&box))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
