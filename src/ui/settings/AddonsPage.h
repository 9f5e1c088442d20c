#pragma once

#include "updates/HTTPGet.h"

#include <QTextBrowser>
#include <QTimer>
#include <QWidget>

// Shows a page of untrusted HTML as text and pictures-free layout: it loads nothing by itself
// (no pictures, no style sheets, no local files); links are handed to the caller.
class TPageViewer final : public QTextBrowser {
    Q_OBJECT
public:
    explicit TPageViewer(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

// The Download page of the theme library: the maker's add-ons page, fetched each time the page
// is shown; its links open in the user's web browser.
class TAddonsPage final : public QWidget {
    Q_OBJECT
public:
    TAddonsPage();
    ~TAddonsPage() override;

    // Where the add-ons page is fetched from; an empty host restores the maker's web site.
    static void SetAddonsServer(const QString& host, quint16 port);
    // The add-ons page in the user's web browser.
    static QString AddonsPageUrl();
    // The add-ons page is not read past this size.
    static constexpr qint64 MaxPageSize = 2 * 1024 * 1024;
    // Nor waited for longer than this.
    static constexpr int PageTimeoutMs = 30000;

    void Shown();
    void Hidden();
    // True from the start of a fetch of the add-ons page until it ends.
    bool Fetching() const { return http_.Active(); }

private:
    void Fetch();
    void Arrived();
    void Failed();
    void StopFetching();
    void LinkClicked(const QUrl& link);

    TPageViewer* browser_;
    THTTPGet http_;
    QTimer fetchTimeout_;
    QString pageFile_;
};
