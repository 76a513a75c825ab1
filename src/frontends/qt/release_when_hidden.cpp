#include "release_when_hidden.h"

#include <QApplication>
#include <QBackingStore>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPixmapCache>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The tray icon's own window stays shown all the time; dialogs and menus
// are what come and go.
bool ADialogOrMenuIsShown() {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() &&
            (qobject_cast<const QDialog*>(window) || qobject_cast<const QMenu*>(window)))
            return true;
    }
    return false;
}

}  // namespace

ReleaseWhenHidden::ReleaseWhenHidden() { QCoreApplication::instance()->installEventFilter(this); }

ReleaseWhenHidden::~ReleaseWhenHidden() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool ReleaseWhenHidden::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow()) return QObject::eventFilter(watched, event);
        // A hidden window keeps no pixels; its first paint when shown again
        // sizes them to the window.
        if (QBackingStore* store = widget->backingStore()) store->resize(QSize(1, 1));
        if (!ADialogOrMenuIsShown()) {
            QPixmapCache::clear();
#ifdef __GLIBC__
            malloc_trim(0);
#endif
        }
    }
    return QObject::eventFilter(watched, event);
}
