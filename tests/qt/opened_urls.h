#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives what the dialog hands to the desktop's opener
// (QDesktopServices::setUrlHandler needs an object with a slot).
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};
