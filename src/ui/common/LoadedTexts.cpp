/*
 * Remembers each box's text from load time: remember replaces any earlier list, unchanged names
 * the columns whose boxes still match, and trimChanged trims only the boxes that were edited.
 */
#include "LoadedTexts.h"

#include <QLineEdit>

void LoadedTexts::remember(const QList<Box>& boxes)
{
    m_boxes.clear();
    for (const Box& box : boxes)
        m_boxes.append({ box.column, box.edit, box.edit->text() });
}

UnchangedColumns LoadedTexts::unchanged() const
{
    UnchangedColumns columns;
    for (const Loaded& box : m_boxes) {
        if (box.edit && box.edit->text() == box.text)
            columns << box.column;
    }
    return columns;
}

void LoadedTexts::trimChanged() const
{
    for (const Loaded& box : m_boxes) {
        if (box.edit && box.edit->text() != box.text)
            box.edit->setText(box.edit->text().trimmed());
    }
}
