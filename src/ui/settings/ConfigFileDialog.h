#pragma once

#include <QDialog>
#include <functional>

struct LocalConfig;
class LogFile;
class Messenger;
class QLineEdit;
class QRadioButton;

// frmConfigFile: chooses where config.xml lies and writes it into config-local.xml. At start-up
// (config-local.xml names no file) it must end with a file or with the program's end; from the
// menu it changes the file used from the next reload or start.
class ConfigFileDialog : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Menu = 0, Startup = 1 };
    // Picks a file: (parent, start directory) -> the chosen path, or an empty text.
    using FilePicker = std::function<QString(QWidget*, const QString&)>;

    ConfigFileDialog(
        Messenger& messenger, const LogFile& log, LocalConfig& local, Mode mode, QWidget* parent = nullptr);

    void setFilePicker(FilePicker picker) { m_pickFile = std::move(picker); }
    // Whether config-local.xml could not be read while saving at start-up, which ends the program.
    bool fatalFailure() const { return m_fatal; }

    void browse();
    void save();
    void cancel();

    void reject() override;

private:
    bool writeLocalConfig(const QString& newPath);

    Messenger& m_messenger;
    const LogFile& m_log;
    LocalConfig& m_local;
    Mode m_mode;
    FilePicker m_pickFile;
    bool m_fatal = false;
    QRadioButton* m_useLocal;
    QRadioButton* m_locate;
    QLineEdit* m_localPath;
    QLineEdit* m_location;
};
