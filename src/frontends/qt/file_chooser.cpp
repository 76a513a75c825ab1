#include "file_chooser.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

// "*.*" would hide names without a dot here. The real pattern goes in a last
// pair of parentheses, which the chooser takes for the filter's details and
// leaves out of the label: the label reads "All Files (*.*)", every file shows.
const QString FileChooser::kFilterLabel = QStringLiteral("All Files (*.*)");

namespace {
const QString kFilter = FileChooser::kFilterLabel + QStringLiteral(" (*)");
}

FileChooser::FileChooser(QWidget* owner) : QFileDialog(owner) {
    // Qt's own chooser: a desktop's native one would print its own label.
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(kFilter);
}

std::optional<QString> FileChooser::Choose(QWidget* owner) {
    FileChooser chooser(owner);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(QFileInfo(chooser.selectedFiles().front()).absoluteFilePath());
}

void FileChooser::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo chosen(files.front());
        if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("The folder %1 does not exist.")
                                     .arg(QDir::toNativeSeparators(chosen.absolutePath())));
            return;
        }
    }
    QFileDialog::accept();
}
