// Velkin's Linux program: the Qt frontend around the portable core.
#include <QApplication>
#include <cstdio>

#include "app/countdown_app.h"
#include "app_startup.h"
#include "caret_blink.h"
#include "qt_app_host.h"
#include "release_when_hidden.h"
#include "terminal_facts.h"

namespace {
CCountdownApp theApp;
}

int main(int argc, char** argv) {
    // "--help" and "--version" answer in the terminal: no display, tray or
    // profile is touched.
    if (const auto reply = TerminalReply(TerminalFactsOf(argc, argv))) {
        std::fputs(reply->c_str(), stdout);
        return 0;
    }
    // Taken before QApplication removes the options it knows.
    const std::string commandLine = JoinArguments(argc, argv);
    const bool plainImages = RequestPlainImages();
    QApplication application(argc, argv);
    EndPlainImageRequest(plainImages);
    // Five seconds, as the Windows program's caret stops.
    const CaretBlinkLimit caretBlink(std::chrono::seconds(5));
    const ReleaseWhenHidden releaseWhenHidden;
    AppInfo app = GatherAppInfo(commandLine);
    const ProcessFacts process = app.process;
    QtAppHost host(std::move(app));
    theApp.InitInstance(host, process);
    return 0;
}
