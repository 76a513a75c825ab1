#pragma once

#include <QFileDialog>
#include <optional>

// The file-open chooser: one filter, "All Files (*.*)", that shows every
// file (names without a dot too); the chosen file need not exist, its folder
// must.
class FileChooser : public QFileDialog {
    Q_OBJECT
public:
    explicit FileChooser(QWidget* owner);

    // The full path on OK, nothing on cancel.
    static std::optional<QString> Choose(QWidget* owner);

    static const QString kFilterLabel;

public slots:
    void accept() override;
};
