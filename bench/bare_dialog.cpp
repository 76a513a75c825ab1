// The floor Qt itself sets: an application object and one empty dialog,
// nothing else. With --ticking-label the dialog holds one label whose text
// changes every second, as a countdown's status line does: the floor for a
// window that shows one changing line of text. The comparison bench measures
// both beside Velkin; like a tray program each keeps running when its dialog
// is closed.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTime>
#include <QTimer>
#include <cstring>

#include "remaining_text.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare Qt dialog"));
    QLabel* label = nullptr;
    QTimer tick;
    if (argc > 1 && !std::strcmp(argv[1], "--ticking-label")) {
        dialog.resize(300, 60);
        label = new QLabel(&dialog);
        label->setGeometry(12, 20, 276, 20);
        const QTime stop = QTime::currentTime().addSecs(3600);
        const auto show = [label, stop] { label->setText(RemainingText(stop)); };
        show();
        QObject::connect(&tick, &QTimer::timeout, label, show);
        tick.start(1000);
    }
    dialog.show();
    return application.exec();
}
