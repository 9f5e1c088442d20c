#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractButton;
class QAbstractSlider;
class QSpinBox;
class TSettingsFile;
struct BoolSetting;
struct IntSetting;

// Ties keys of config.ini to the controls that show them. Load puts every key's value (or its
// default, without a settings file) into its control; Save writes every key from its control.
// Keys are written in the order SetOrder gives, then those it does not name in the order they
// were bound: keys new to the file are appended, and the file keeps the order people know.
class TSettingsBinder {
public:
    explicit TSettingsBinder(TSettingsFile* settings) : settings_(settings) {}

    void Bind(QAbstractButton& box, const BoolSetting& setting);
    void Bind(QSpinBox& box, const IntSetting& setting);
    void Bind(QAbstractSlider& slider, const IntSetting& setting);
    // A key whose control takes more than its value. `load` is given the settings file (null
    // without one); `save` returns false when the key could not be written, and may write
    // nothing at all.
    void Bind(const QString& key, std::function<void(const TSettingsFile*)> load,
              std::function<bool(TSettingsFile&)> save);

    void SetOrder(QStringList keys) { order_ = std::move(keys); }
    // The keys bound, in the order Save writes them.
    QStringList Keys() const;

    void Load() const;
    // False when any key could not be written; the others are written all the same.
    bool Save() const;
    TSettingsFile* Settings() const { return settings_; }

private:
    struct TBinding {
        QString key;
        std::function<void(const TSettingsFile*)> load;
        std::function<bool(TSettingsFile&)> save;
    };
    std::vector<const TBinding*> InSaveOrder() const;

    TSettingsFile* settings_;
    std::vector<TBinding> bindings_;
    QStringList order_;
};
