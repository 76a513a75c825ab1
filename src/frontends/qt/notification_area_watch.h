#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <memory>

#include "xembed_tray_selection.h"

class QDBusServiceWatcher;

// Which notification areas the desktop offers right now, and a signal when
// that changes: a status-notifier watcher on the session bus with a host
// registered (and, once hosts have been seen by their bus names, one of them
// still there), and an XEmbed tray manager owning its selection on the X
// screen. Both are watched, never polled. A change is reported once it has
// held for a moment: a watcher denies its host for an instant while a second
// host registers.
class NotificationAreaWatch final : public QObject {
    Q_OBJECT
public:
    explicit NotificationAreaWatch(QObject* parent = nullptr);
    ~NotificationAreaWatch() override;

    bool StatusNotifierHost() const { return reported_.statusNotifierHost; }
    bool XEmbedTray() const { return reported_.xembedTray; }

signals:
    void changed();
    // Another process took the watcher's name over from a running one; the
    // items registered with the old one are gone from it.
    void watcherReplaced();

private slots:
    void ReadStatusNotifierHost();
    void OnWatcherOwnerChanged(const QString& name, const QString& oldOwner,
                               const QString& newOwner);
    void OnNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct Areas {
        bool statusNotifierHost = false;
        bool xembedTray = false;
        bool operator==(const Areas&) const = default;
    };

    void Update(Areas now);
    void Settle();
    // The areas as reported, once the program has acted on them.
    void Log(const char* when) const;

    Areas current_;
    Areas reported_;
    QTimer settle_;
    QDBusServiceWatcher* serviceWatcher_ = nullptr;
    // The hosts' names owned on the bus now, and whether any ever was.
    QSet<QString> hostNames_;
    bool sawHostName_ = false;
    std::unique_ptr<XEmbedTraySelection> xembed_;
};
