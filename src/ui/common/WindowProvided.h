#pragma once

#include <QHash>
#include <QObject>
#include <QWidget>

// A value a window provides for the windows and widgets below it (a callback handed down, or a
// test's stand-in for a system dialog): kept by window, dropped when the window is destroyed, and
// found by walking a widget's parents. One instance per kind of value; window thread only.
template <typename T> class WindowProvided {
public:
    // Provides value below window; an empty value takes it back.
    void provide(QWidget* window, T value)
    {
        if (!value) {
            m_byWindow.remove(window);
            return;
        }
        if (!m_byWindow.contains(window))
            QObject::connect(window, &QObject::destroyed, [this, window] { m_byWindow.remove(window); });
        m_byWindow.insert(window, std::move(value));
    }

    // The value of the nearest window among widget and its parents that provides one; empty if none.
    T find(const QWidget* widget) const
    {
        for (; widget; widget = widget->parentWidget()) {
            const auto found = m_byWindow.constFind(widget);
            if (found != m_byWindow.constEnd())
                return *found;
        }
        return {};
    }

private:
    QHash<const QObject*, T> m_byWindow;
};
