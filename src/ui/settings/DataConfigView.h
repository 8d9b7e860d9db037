#pragma once

#include "config/SettingsFiles.h"

#include <QWidget>

class AppContext;
class QLabel;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class ValueDelegate;

// The Database Configuration view (PicDataConfig): the database-configuration part of config.xml
// as a tree of elements and attributes with the deciphered values in a column beside it. Values
// are edited in place, tested against the database on a connection of its own, and saved back
// enciphered; the running program keeps its names until the configuration is reloaded.
class DataConfigView : public QWidget {
    Q_OBJECT

public:
    explicit DataConfigView(AppContext& context, QWidget* parent = nullptr);

    // Builds the tree from the file; false (after a message) when it cannot be read.
    bool LoadDataConfigTree();
    bool treeLoaded() const { return m_treeLoaded; }
    QTreeWidget* tree() const { return m_tree; }

    // Whether edits are waiting to be saved: a committed edit, or an open one with a new text.
    bool hasUnsavedChanges() const;
    bool changed() const { return m_changed; }
    void commitOpenEdit();

    // 1 when every element's SELECT ran on a new connection, else 0 after the failure message.
    // indexAdvice (when given) receives the statements of the indexes the database lacks.
    int TestDataConfig(QStringList* indexAdvice = nullptr);
    // 1 when the changes were tested and written, else 0.
    int SaveDataConfig();

    void testChanges();
    void saveChanges();
    void discardChanges();
    void reloadConfiguration();
    void focusTree();
    void focusValues();

    // Drops every edit and reads the file again on the next showing (after a reload).
    void forgetTree();
    // config.xml now lies elsewhere: a tree without edits is read again from the new file on its
    // next showing; edits made to the old file are kept, but cannot be saved into the new one.
    void configurationFileMoved();
    // Which config.xml the program uses, and the one it will use after File > Reload Configuration
    // when that is another (the tree shows the latter), in a line above the tree.
    void showConfigurationFiles(const QString& inUse, const QString& next);
    QString configurationFilesText() const;

signals:
    // The administrator confirmed a reload of the configuration.
    void reloadRequested();

private:
    QLabel* m_files = nullptr;
    void noChanges();
    // Whether an edited value differs from the one read (an edit typed back is none).
    bool valuesDiffer() const;
    QList<DataConfigNode> nodesFromTree() const;
    void valueEdited(QTreeWidgetItem* item, const QString& before);

    AppContext& m_context;
    QTreeWidget* m_tree;
    ValueDelegate* m_delegate;
    QSplitter* m_split;
    QPushButton* m_treeTitle;
    QPushButton* m_valuesTitle;
    QList<DataConfigNode> m_nodes; // as read; the tree items hold their row in the item data
    QString m_treePath; // the file the tree was read from
    bool m_treeLoaded = false;
    bool m_changed = false;
};
