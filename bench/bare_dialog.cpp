// The floor Qt itself sets: an application object and one empty dialog,
// nothing else. The comparison bench measures it beside Velkin; like a tray
// program it keeps running when its dialog is closed.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare Qt dialog"));
    dialog.show();
    return application.exec();
}
