#pragma once

#include <QLabel>

class QAbstractButton;
class QComboBox;
class QHBoxLayout;

// Links between the captions a user sees and the controls they name, so that a screen reader
// announces each control by its caption (a combo box is otherwise named by its entry, a box
// beside an option button by nothing but its group's title).
namespace LabelLinks {

// Links the label to the control and names the control by it, unless it has a name already.
void link(QLabel* label, QWidget* control);

// The caption of an option (or check) button as a label linked to the box the option fills in:
// a click on it picks the option, as a click on the button's own text does. The button carries
// the same name.
class OptionCaption : public QLabel {
public:
    OptionCaption(const QString& caption, QAbstractButton* option, QWidget* box, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QAbstractButton* m_option;
};

// A combo box whose entries may show a secret (a password beside its hint): named by its own
// accessible name alone, never by its entry, and its value not read out. Qt names a combo box by
// its current entry on this platform.
void keepEntriesOutOfItsName(QComboBox* combo);

// The button and its caption side by side, for one cell of a grid.
QHBoxLayout* optionRow(QAbstractButton* option, QLabel* caption);

} // namespace LabelLinks
