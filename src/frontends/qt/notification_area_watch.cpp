#include "notification_area_watch.h"

#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher that does not answer within this time counts as no host.
constexpr int kAnswerWithinMs = 1000;
constexpr int kSettleMs = 250;

xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply) atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

// The XEmbed tray manager selection of the default screen, on a connection
// of its own so that the event masks it needs leave Qt's untouched. A new
// manager announces itself to the root window (MANAGER); a manager that
// goes destroys its window.
class NotificationAreaWatch::XEmbedSelection {
public:
    static std::unique_ptr<XEmbedSelection> Open(std::function<void(bool)> onChange) {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return nullptr;
        }
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && roots.rem; ++i) xcb_screen_next(&roots);
        if (!roots.rem) {
            xcb_disconnect(connection);
            return nullptr;
        }
        return std::unique_ptr<XEmbedSelection>(
            new XEmbedSelection(connection, roots.data->root, screenNumber, std::move(onChange)));
    }

    ~XEmbedSelection() {
        notifier_.reset();
        xcb_disconnect(connection_);
    }

    bool Owned() const { return owner_ != XCB_NONE; }

private:
    XEmbedSelection(xcb_connection_t* connection, xcb_window_t root, int screen,
                    std::function<void(bool)> onChange)
        : connection_(connection),
          root_(root),
          selection_(Atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screen))),
          manager_(Atom(connection, "MANAGER")),
          onChange_(std::move(onChange)) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        ReadOwner();
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                      QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnEvents(); });
    }

    void ReadOwner() {
        const auto cookie = xcb_get_selection_owner(connection_, selection_);
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(connection_, cookie, nullptr);
        owner_ = reply ? reply->owner : XCB_NONE;
        std::free(reply);
        // Told when this manager's window goes.
        if (owner_ != XCB_NONE) {
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection_, owner_, XCB_CW_EVENT_MASK, &mask);
        }
        xcb_flush(connection_);
    }

    void OnEvents() {
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const auto type = event->response_type & 0x7F;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                changed |= message->type == manager_ && message->data.data32[1] == selection_;
            } else if (type == XCB_DESTROY_NOTIFY) {
                changed |= reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == owner_;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection_)) {
            // The display went away: no tray there any more, and nothing to watch.
            notifier_->setEnabled(false);
            owner_ = XCB_NONE;
            onChange_(false);
            return;
        }
        if (!changed) return;
        ReadOwner();
        onChange_(Owned());
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t selection_;
    xcb_atom_t manager_;
    xcb_window_t owner_ = XCB_NONE;
    std::function<void(bool)> onChange_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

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
        for (const char* signal :
             {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
            bus.connect(kWatcher, kWatcherPath, kWatcher, QString::fromLatin1(signal), this,
                        SLOT(ReadStatusNotifierHost()));
        }
        ReadStatusNotifierHost();
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        xembed_ = XEmbedSelection::Open([this](bool owned) {
            Areas now = current_;
            now.xembedTray = owned;
            Update(now);
        });
        if (xembed_) current_.xembedTray = xembed_->Owned();
    }
    // What is there at start counts at once.
    settle_.stop();
    reported_ = current_;
}

NotificationAreaWatch::~NotificationAreaWatch() = default;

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
    now.statusNotifierHost = host;
    Update(now);
}

void NotificationAreaWatch::OnWatcherOwnerChanged(const QString&, const QString& oldOwner,
                                                  const QString& newOwner) {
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
}
