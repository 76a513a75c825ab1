#include "notification_area_watch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

#include "desktop_log.h"

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// The name xapp-sn-watcher owns beside the watcher's.
const QString kXAppWatcher = QStringLiteral("org.x.StatusNotifierWatcher");
// A watcher that does not answer within this time counts as no host.
constexpr int kAnswerWithinMs = 1000;
constexpr int kSettleMs = 250;

// The names a status-notifier host owns on the bus while it runs.
bool IsHostName(const QString& name) {
    return name.startsWith(QLatin1String("org.kde.StatusNotifierHost-")) ||
           name.startsWith(QLatin1String("org.freedesktop.StatusNotifierHost-"));
}

}  // namespace

NotificationAreaWatch::NotificationAreaWatch(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &NotificationAreaWatch::Settle);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        serviceWatcher_ =
            new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(serviceWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                &NotificationAreaWatch::OnWatcherOwnerChanged);
        // Some watchers say a host is registered whatever happens to it
        // (Plasma's, in kded, for plasmashell): the hosts' own names tell.
        // Hosts' names carry their process id: no fixed name to watch.
        bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                    this, SLOT(OnNameOwnerChanged(QString, QString, QString)));
        if (const auto names = bus.interface()->registeredServiceNames(); names.isValid()) {
            for (const QString& name : names.value()) {
                if (IsHostName(name)) hostNames_.insert(name, bus.interface()->serviceOwner(name));
            }
        }
        watcherOwner_ = bus.interface()->serviceOwner(kWatcher);
        bus.connect(kWatcher, kWatcherPath, kWatcher,
                    QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(OnHostRegistered()));
        bus.connect(kWatcher, kWatcherPath, kWatcher,
                    QStringLiteral("StatusNotifierHostUnregistered"), this,
                    SLOT(ReadStatusNotifierHost()));
        // Some watchers tell a host's going only by the property's change:
        // xapp-sn-watcher when Cinnamon's panel ends, with no signal of its own.
        bus.connect(kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this, SLOT(ReadStatusNotifierHost()));
        ReadStatusNotifierHost();
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        xembed_ = XEmbedTraySelection::Open([this](bool owned) {
            Areas now = current_;
            now.xembedTray = owned;
            Update(now);
        });
        if (xembed_) current_.xembedTray = xembed_->Owned();
    }
    // What is there at start counts at once.
    settle_.stop();
    reported_ = current_;
    Log("at start");
}

NotificationAreaWatch::~NotificationAreaWatch() = default;

bool NotificationAreaWatch::WatcherIsXApp() const {
    if (watcherOwner_.isEmpty()) return false;
    const auto owner = QDBusConnection::sessionBus().interface()->serviceOwner(kXAppWatcher);
    return owner.isValid() && owner.value() == watcherOwner_;
}

void NotificationAreaWatch::ReadStatusNotifierHost() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    // Asking must not start a watcher that the bus could activate.
    get.setAutoStartService(false);
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(get, QDBus::Block, kAnswerWithinMs);
    const bool host =
        reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
    Areas now = current_;
    // A watcher that has seen hosts by name come and go is believed only
    // while one of them is there; one that never had a named host is
    // believed as it is.
    const bool named = OtherHostNamed();
    now.statusNotifierHost = host && (named || !sawHostName_);
    if (named) sawHostName_ = true;
    Update(now);
}

void NotificationAreaWatch::OnHostRegistered() {
    ReadStatusNotifierHost();
    if (!awaitingFirstHost_) return;
    awaitingFirstHost_ = false;
    emit hostJoinedNewWatcher();
}

bool NotificationAreaWatch::OtherHostNamed() const {
    // Without a watcher no host counts yet: a panel's process that owns both
    // may name its host first.
    if (watcherOwner_.isEmpty()) return false;
    for (auto it = hostNames_.cbegin(); it != hostNames_.cend(); ++it) {
        if (it.value() != watcherOwner_) return true;
    }
    return false;
}

void NotificationAreaWatch::OnNameOwnerChanged(const QString& name, const QString&,
                                               const QString& newOwner) {
    if (!IsHostName(name)) return;
    if (newOwner.isEmpty()) {
        hostNames_.remove(name);
    } else {
        hostNames_.insert(name, newOwner);
    }
    ReadStatusNotifierHost();
}

void NotificationAreaWatch::OnWatcherOwnerChanged(const QString&, const QString& oldOwner,
                                                  const QString& newOwner) {
    watcherOwner_ = newOwner;
    // What another watcher's hosts were is no guide to this one's.
    sawHostName_ = false;
    awaitingFirstHost_ = !newOwner.isEmpty();
    if (!oldOwner.isEmpty() && !newOwner.isEmpty()) emit watcherReplaced();
    ReadStatusNotifierHost();
}

void NotificationAreaWatch::Update(Areas now) {
    current_ = now;
    settle_.start();
}

void NotificationAreaWatch::Settle() {
    if (current_ == reported_) return;
    reported_ = current_;
    emit changed();
    Log("now");
}

void NotificationAreaWatch::Log(const char* when) const {
    qCDebug(lcDesktop, "notification area %s: %s status-notifier host, %s XEmbed tray", when,
            reported_.statusNotifierHost ? "a" : "no", reported_.xembedTray ? "an" : "no");
}
