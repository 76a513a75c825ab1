#include "own_frame.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "window_attention.h"

namespace {

constexpr int kPadding = 8;  // around the caption and the buttons

// A window with a layout (a message box sets its own size from its layout)
// is made at least this wide.
void AddLeastWidth(QWidget& window, int least) {
    QLayout* layout = window.layout();
    const QMargins inner = layout->contentsMargins() + window.contentsMargins();
    auto* room = new QSpacerItem(least - inner.left() - inner.right(), 0, QSizePolicy::Fixed,
                                 QSizePolicy::Minimum);
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
    } else {
        layout->addItem(room);
    }
}

QFont CaptionFontOf(const QWidget& widget) {
    QFont bold = widget.font();
    bold.setBold(true);
    return bold;
}

// The window's children move down and in by the frame, and the window grows
// by as much: a window without a layout places its children itself.
void MakeRoom(QWidget& window, const OwnTitleBar& bar) {
    constexpr int b = OwnTitleBar::kBorder;
    const int top = bar.minimumSizeHint().height() + b;
    if (window.layout()) {
        window.setContentsMargins(window.contentsMargins() + QMargins(b, top, b, b));
        AddLeastWidth(window, bar.minimumSizeHint().width() + 2 * b);
        // Laid out now, before the window's first picture.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(&window, &request);
        return;
    }
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != &bar && !child->isWindow()) child->move(child->pos() + QPoint(b, top));
    }
    const QSize grown = window.size() + QSize(2 * b, top + b);
    if (window.minimumSize() == window.maximumSize()) {
        window.setFixedSize(grown);
    } else {
        window.resize(grown);
    }
}

}  // namespace

void LeaveRoomForCaption(QWidget& window) {
    if (!window.layout()) return;
    const QFontMetrics caption(CaptionFontOf(window));
    // A title button is about a line and a half wide.
    const int button = (caption.height() * 3 + 1) / 2;
    AddLeastWidth(window, caption.horizontalAdvance(window.windowTitle()) + 2 * 3 * button);
}

void UseOwnFrameWhereQtDrawsIt(QWidget& window) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    const QWindow* handle = window.windowHandle();
    // Frame margins on Wayland are Qt's own frame: a compositor that draws
    // the frame tells the program nothing of its size.
    if (!handle || !window.isVisible() || handle->frameMargins().isNull()) return;
    if (window.minimumSize() != window.maximumSize()) return;
    UseOwnFrame(window);
}

void UseOwnFrame(QWidget& window) {
    if (window.findChild<OwnTitleBar*>(QString(), Qt::FindDirectChildrenOnly)) return;
    const Qt::WindowFlags flags = window.windowFlags() | Qt::FramelessWindowHint;
    // The widget keeps its native window: set on the widget, the flag would
    // make a new one (hidden and shown again).
    window.overrideWindowFlags(flags);
    if (QWindow* handle = window.windowHandle()) handle->setFlags(flags);
    auto* bar = new OwnTitleBar(window);
    MakeRoom(window, *bar);
    bar->setGeometry(OwnTitleBar::kBorder, OwnTitleBar::kBorder,
                     window.width() - 2 * OwnTitleBar::kBorder, bar->minimumSizeHint().height());
    bar->show();
}

OwnTitleBar::OwnTitleBar(QWidget& window) : QWidget(&window), window_(window) {
    setObjectName(QStringLiteral("ownTitleBar"));
    if (window.windowFlags() & Qt::WindowMinimizeButtonHint) buttons_.append(Button::Minimise);
    buttons_.append(Button::Close);
    // The buttons are the frame's, as a window manager's are: not controls
    // of the window that Tab reaches.
    setFocusPolicy(Qt::NoFocus);
    window.installEventFilter(this);
}

QFont OwnTitleBar::CaptionFont() const { return CaptionFontOf(*this); }

int OwnTitleBar::ButtonSize() const { return QFontMetrics(CaptionFont()).height() + kPadding; }

QSize OwnTitleBar::minimumSizeHint() const {
    const int caption = QFontMetrics(CaptionFont()).horizontalAdvance(window_.windowTitle());
    const int buttons = buttons_.size() * ButtonSize() + kPadding;
    // The caption is centred: as much room on its left as the buttons take
    // on its right.
    return {caption + 2 * (buttons + kPadding), ButtonSize() + kPadding};
}

QRect OwnTitleBar::ButtonRect(Button button) const {
    const int size = ButtonSize();
    const int index = static_cast<int>(buttons_.indexOf(button));
    if (index < 0) return {};
    const int right = width() - kPadding / 2 - (buttons_.size() - 1 - index) * size;
    return {right - size, (height() - size) / 2, size, size};
}

QRect OwnTitleBar::CaptionRect() const {
    const int caption = QFontMetrics(CaptionFont()).horizontalAdvance(window_.windowTitle());
    const int buttonsLeft = buttons_.isEmpty() ? width() : ButtonRect(buttons_.first()).left();
    // Centred on the window, moved left where the buttons would cover it.
    const int left = std::min((width() - caption) / 2, buttonsLeft - kPadding - caption);
    return {std::max(left, kPadding), 0, caption, height()};
}

bool OwnTitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::Resize:
                setGeometry(kBorder, kBorder, window_.width() - 2 * kBorder, height());
                break;
            case QEvent::WindowTitleChange:
            case QEvent::ActivationChange:
                update();
                break;
            case QEvent::Paint:
                // Before the window's own painting, which leaves its edge alone.
                PaintBorder();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OwnTitleBar::PaintBorder() {
    QPainter p(&window_);
    p.setPen(window_.palette().color(QPalette::Dark));
    p.drawRect(window_.rect().adjusted(0, 0, -1, -1));
}

void OwnTitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& colours = window_.palette();
    const bool active = window_.isActiveWindow();
    p.fillRect(rect(), colours.color(QPalette::Window).darker(active ? 108 : 103));
    const QColor ink =
        colours.color(active ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    p.setPen(ink);
    p.setFont(CaptionFont());
    p.drawText(CaptionRect(), Qt::AlignCenter | Qt::TextSingleLine, window_.windowTitle());

    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.5));
    for (const Button button : buttons_) {
        const QRectF r = QRectF(ButtonRect(button)).adjusted(0, 0, -1, -1);
        const qreal arm = r.width() / 5;
        const QPointF c = r.center();
        if (pressed_ == button) {
            p.setBrush(colours.color(QPalette::Mid));
            p.drawEllipse(c, r.width() / 2.6, r.width() / 2.6);
            p.setBrush(Qt::NoBrush);
        }
        if (button == Button::Close) {
            p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
            p.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
        } else {
            p.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, arm));
        }
    }
}

void OwnTitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (const Button button : buttons_) {
        if (ButtonRect(button).contains(event->position().toPoint())) {
            pressed_ = button;
            update();
            return;
        }
    }
    // The rest of the bar moves the window, as a window manager's title does.
    if (QWindow* handle = window_.windowHandle()) handle->startSystemMove();
}

void OwnTitleBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    const Button button = *std::exchange(pressed_, std::nullopt);
    update();
    if (!ButtonRect(button).contains(event->position().toPoint())) return;
    if (button == Button::Close) {
        window_.close();
    } else {
        // Remembered: on Wayland nobody tells the program it is minimised.
        ShowMinimised(window_);
    }
}

void OwnTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // A window of fixed size is never maximised; the second press of a
    // double-click on a button counts as a press.
    mousePressEvent(event);
}
