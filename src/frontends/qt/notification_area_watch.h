#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "xembed_tray_selection.h"

class QDBusServiceWatcher;

// Which notification areas the desktop offers right now, and a signal when
// that changes: a status-notifier watcher on the session bus with a host
// registered (and, once hosts of other processes than the watcher's have
// been seen by their bus names, one of them still there), and an XEmbed tray
// manager owning its selection on the X screen. Both are watched, never
// polled. A change is reported once it has held for a moment: a watcher
// denies its host for an instant while a second host registers.
class NotificationAreaWatch final : public QObject {
    Q_OBJECT
public:
    explicit NotificationAreaWatch(QObject* parent = nullptr);
    ~NotificationAreaWatch() override;

    bool StatusNotifierHost() const { return reported_.statusNotifierHost; }
    bool XEmbedTray() const { return reported_.xembedTray; }
    // Whether the watcher is xapp-sn-watcher (Cinnamon's, which shows the
    // items as XApp status icons).
    bool WatcherIsXApp() const;

signals:
    void changed();
    // Another process took the watcher's name over from a running one; the
    // items registered with the old one are gone from it.
    void watcherReplaced();
    // The first host registered with a watcher that came while the program
    // runs. Qt registered the icon with that watcher as it came, and a host
    // that registers at that moment may have read the watcher's items just
    // before the icon was among them (waybar 0.12 then never shows it).
    void hostJoinedNewWatcher();

private slots:
    void ReadStatusNotifierHost();
    void OnHostRegistered();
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
    // Whether a host is named on the bus by another connection than the
    // watcher's: a watcher's own host may show nothing (budgie-daemon's is
    // there, panel or not).
    bool OtherHostNamed() const;

    // The hosts' names owned on the bus now, with their owners; the
    // watcher's owner; and whether a host other than the watcher's ever was.
    QHash<QString, QString> hostNames_;
    QString watcherOwner_;
    bool sawHostName_ = false;
    // Whether the watcher came while the program runs and no host has
    // registered with it since.
    bool awaitingFirstHost_ = false;
    std::unique_ptr<XEmbedTraySelection> xembed_;
};
