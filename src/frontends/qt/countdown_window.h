#pragma once

#include <QDialog>
#include <QRect>
#include <map>
#include <vector>

class CCountdownDlg;
class PoliteLabel;
class QLabel;
class QTimer;
class StoredPlace;

// The main dialog's window: the 32 controls of the template at their places,
// and the translation of the window's events into calls of the dialog's
// rules. It decides nothing itself.
class CountdownWindow : public QDialog {
    Q_OBJECT
public:
    CountdownWindow();
    ~CountdownWindow() override;

    // Events go to the rules from now on; show requests ask them first.
    void Attach(CCountdownDlg* dlg);

    // A control by its resource id; null for an unknown id.
    QWidget* Control(int id) const;

    // The dialog has set the text of a label with an id.
    void LabelTextChanged(int id);

    // Window timers: a periodic timer per id, restarted when set again.
    void StartTimer(unsigned id, unsigned periodMs);
    void StopTimer(unsigned id);

    // Puts the window's frame at a place; when the place lies off every
    // screen, the whole frame is brought inside the nearest screen's
    // available area. The window is not centred on its first show then.
    void PlaceFrame(const QRect& frame);

    // Ends the run with a result (Enter, Escape): hides the window and
    // reports the end.
    void EndRun(int result);

signals:
    // The run is over: the program leaves its event loop with this status.
    void runEnded(int exitCode);

public:
    void setVisible(bool visible) override;

public slots:
    void accept() override;
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ConnectControls();
    void FillWrittenLabels();

    CCountdownDlg* dlg_ = nullptr;
    std::map<int, QWidget*> controls_;
    // The labels with an id: the dialog rewrites their texts.
    std::vector<QLabel*> writtenLabels_;
    std::map<int, PoliteLabel*> politeLabels_;
    std::map<unsigned, QTimer*> timers_;
    StoredPlace* storedPlace_ = nullptr;
};
