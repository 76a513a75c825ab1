// The dialog at the scale factor ctest gives it (QT_SCALE_FACTOR): every text
// fits inside its control, also the longest texts the status lines and the
// pickers ever show, and no text-bearing control overlaps another.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <vector>

#include "countdown_window.h"
#include "qt_test_support.h"
#include "resource.h"
#include "ui/dialog_template.h"

namespace {

QString Plain(const QAbstractButton& button) {
    QString text = button.text();
    return text.remove(QLatin1Char('&'));
}

// The width a control's text needs, with the style's own margins.
int NeededWidth(QWidget& widget) {
    const QFontMetrics metrics = widget.fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        const QMargins m = label->contentsMargins();
        return metrics.horizontalAdvance(label->text()) + m.left() + m.right() +
               2 * label->margin();
    }
    if (auto* box = qobject_cast<QCheckBox*>(&widget)) return box->sizeHint().width();
    if (auto* button = qobject_cast<QPushButton*>(&widget)) {
        // Not sizeHint(): styles give push buttons a minimum width of their own.
        QStyleOptionButton option;
        option.initFrom(button);
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        const int frame =
            button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        return metrics.horizontalAdvance(Plain(*button)) + margin + 2 * frame;
    }
    if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        // The style places the title; it must lie inside the frame's width.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.textAlignment = group->alignment();
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        return title.left() < 0 || title.right() >= group->width() ? group->width() + 1 : 0;
    }
    if (auto* picker = qobject_cast<QDateTimeEdit*>(&widget)) return picker->sizeHint().width();
    return 0;
}

bool BearsText(dialog_template::ControlKind kind) {
    using K = dialog_template::ControlKind;
    return kind != K::Edit;
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT

private:
    struct Placed {
        QWidget* widget;
        dialog_template::ControlKind kind;
    };

    std::vector<Placed> Controls(CountdownWindow& window) {
        std::vector<Placed> placed;
        int unnamed = 0;
        for (const auto& c : dialog_template::kControls) {
            const int key = c.id == IDC_STATIC ? -1 - unnamed++ : c.id;
            placed.push_back({window.Control(key), c.kind});
        }
        return placed;
    }

private slots:
    void initTestCase() {
        qInfo("scale %s, device pixel ratio %.2f", qgetenv("QT_SCALE_FACTOR").constData(),
              qApp->devicePixelRatio());
    }

    void everyTextFitsItsControl() {
        CountdownWindow window;
        // The longest texts the two status lines show: a day count in the
        // thousands, and the longest weekday with a 12-hour time.
        static_cast<QLabel*>(window.Control(IDC_STATUS))
            ->setText(QStringLiteral("Time Remaining: (23:59:59) 1234 Days"));
        static_cast<QLabel*>(window.Control(IDC_STOP_DATE))
            ->setText(QStringLiteral("Stop Date: Wednesday 12/31/08  (12:00:00 AM)"));
        // The widest time and date the pickers show in this locale.
        for (const int id : {IDC_TIME_PICKER, IDC_DATE_PICKER}) {
            static_cast<QDateTimeEdit*>(window.Control(id))
                ->setDateTime(QDateTime(QDate(2088, 12, 28), QTime(22, 58, 58)));
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitMs()));

        QStringList clipped;
        for (const Placed& p : Controls(window)) {
            if (!BearsText(p.kind)) continue;
            const int needed = NeededWidth(*p.widget);
            if (needed > p.widget->width()) {
                clipped << QStringLiteral("%1 needs %2 px, has %3")
                               .arg(p.widget->objectName())
                               .arg(needed)
                               .arg(p.widget->width());
            }
            if (p.widget->fontMetrics().height() > p.widget->height()) {
                clipped << QStringLiteral("%1 is %2 px high, its text %3")
                               .arg(p.widget->objectName())
                               .arg(p.widget->height())
                               .arg(p.widget->fontMetrics().height());
            }
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }

    void noControlOverlapsAnother() {
        CountdownWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitMs()));
        const std::vector<Placed> placed = Controls(window);
        QStringList overlaps;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                // Group boxes hold the controls they frame.
                if (placed[i].kind == dialog_template::ControlKind::GroupBox ||
                    placed[j].kind == dialog_template::ControlKind::GroupBox)
                    continue;
                const QRect a = placed[i].widget->geometry();
                const QRect b = placed[j].widget->geometry();
                if (a.intersects(b)) {
                    overlaps << QStringLiteral("%1 and %2")
                                    .arg(placed[i].widget->objectName(),
                                         placed[j].widget->objectName());
                }
            }
        }
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral("; "))));
    }

    void labelsKeepAGapToTheirFields() {
        CountdownWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitMs()));
        QStringList touching;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            QWidget* field = label->buddy();
            if (!field) continue;
            // Where the text ends, not where the label's box ends.
            const int textEnd = label->x() + label->contentsMargins().left() +
                                label->fontMetrics().horizontalAdvance(label->text());
            if (field->x() - textEnd < 2) {
                touching << QStringLiteral("%1 ends at %2, its field begins at %3")
                                .arg(label->text())
                                .arg(textEnd)
                                .arg(field->x());
            }
        }
        QVERIFY2(touching.isEmpty(), qPrintable(touching.join(QStringLiteral("; "))));
    }

    void iconsAreDrawnFromAPictureOfTheirSize() {
        // Window icons are 16 and 32 units; at this scale they take that many
        // device pixels times the ratio, and a picture of just that size must
        // be there, or the icon is blurred from another one.
        const AppInfo app = TestAppInfo();
        const qreal ratio = qApp->devicePixelRatio();
        for (const int units : {16, 32}) {
            const int pixels = qRound(units * ratio);
            QVERIFY2(app.icon.availableSizes().contains(QSize(pixels, pixels)),
                     qPrintable(QStringLiteral("no %1 px picture").arg(pixels)));
            QCOMPARE(app.icon.pixmap(QSize(units, units), ratio).size(), QSize(pixels, pixels));
        }
    }

    void focusShowsOnEveryTabStop() {
        CountdownWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, WaitMs()));
        std::vector<QWidget*> stops;
        for (const Placed& p : Controls(window)) {
            if ((p.widget->focusPolicy() & Qt::TabFocus) && p.widget->isEnabled())
                stops.push_back(p.widget);
        }
        // Around the whole Tab chain by the key itself: a control looks
        // different once Tab has brought the focus to it.
        stops.front()->setFocus();
        QStringList unseen;
        for (std::size_t i = 1; i <= stops.size(); ++i) {
            QWidget* next = stops[i % stops.size()];
            const QImage before = next->grab().toImage();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_VERIFY_WITH_TIMEOUT(next->hasFocus(), WaitMs(1000));
            if (next->grab().toImage() == before) unseen << next->objectName();
        }
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
