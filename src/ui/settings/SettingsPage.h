#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

// One page of the settings dialog. A page makes its own controls, binds its keys to them through
// the dialog's binder, and hears when it comes into view and when OK has stored the keys.
class TSettingsPage : public QWidget {
    Q_OBJECT
public:
    TSettingsPage(const QString& objectName, QString caption, QIcon icon)
        : caption_(std::move(caption)), icon_(std::move(icon)) {
        setObjectName(objectName);
    }

    const QString& Caption() const { return caption_; }
    const QIcon& Icon() const { return icon_; }

    // The page came into view, or left it.
    virtual void Shown() {}
    virtual void Hidden() {}
    // OK stored every key: what takes effect at once does so here.
    virtual void Apply() {}

private:
    QString caption_;
    QIcon icon_;
};
