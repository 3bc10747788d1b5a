#pragma once

class QComboBox;
class QString;

// Qt names a combo box to screen readers on Linux by its current choice, whatever accessible
// name it was given, leaving its meaning to a label beside it. This gives the box `name` as
// its accessible name, with its choice as its value.
void nameComboBox(QComboBox& box, const QString& name);
