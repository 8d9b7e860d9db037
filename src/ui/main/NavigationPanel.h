#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QStackedWidget;

// The navigation panel (PicLhp): one button per view, each with a highlight shown in its place
// while that view is current, an Options entry and the Exit button.
class NavigationPanel : public QFrame {
    Q_OBJECT

public:
    enum Entry { LicenseKeys = 0, Orders = 1, LicenseFrames = 2, DataConfiguration = 3, Options = 4 };

    explicit NavigationPanel(QWidget* parent = nullptr);

    QPushButton* button(Entry entry) const;
    QPushButton* exitButton() const { return m_exit; }

    // Highlights the current view's entry (or Options) and shows every other entry's button.
    void highlight(Entry entry);

private:
    struct Item {
        QStackedWidget* stack;
        QPushButton* button;
        QFrame* highlight;
    };
    Item addItem(const QString& buttonName, const QString& caption, const QString& highlightName,
        const QString& labelName, const QString& highlightCaption);

    QList<Item> m_items;
    QPushButton* m_exit;
};
