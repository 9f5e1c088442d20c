/*
 * Keeps a list of key bindings, each a load and a save function, and runs them over the settings
 * file. The typed Bind overloads turn a control and a setting into such a pair and read the
 * default when there is no file. Load goes through the bindings in the order they were bound,
 * while Save and Keys use InSaveOrder.
 */
#include "ui/settings/SettingsBinder.h"

#include "config/SettingsFile.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QSpinBox>

void TSettingsBinder::Bind(QAbstractButton& box, const BoolSetting& setting) {
    Bind(
        QString::fromLatin1(setting.name),
        [&box, setting](const TSettingsFile* s) {
            box.setChecked(s ? s->Read(setting) : setting.defaultValue);
        },
        [&box, setting](TSettingsFile& s) { return s.Write(setting, box.isChecked()); });
}

void TSettingsBinder::Bind(QSpinBox& box, const IntSetting& setting) {
    Bind(
        QString::fromLatin1(setting.name),
        [&box, setting](const TSettingsFile* s) {
            box.setValue(s ? s->Read(setting) : setting.defaultValue);
        },
        [&box, setting](TSettingsFile& s) { return s.Write(setting, box.value()); });
}

void TSettingsBinder::Bind(QAbstractSlider& slider, const IntSetting& setting) {
    Bind(
        QString::fromLatin1(setting.name),
        [&slider, setting](const TSettingsFile* s) {
            slider.setValue(s ? s->Read(setting) : setting.defaultValue);
        },
        [&slider, setting](TSettingsFile& s) { return s.Write(setting, slider.value()); });
}

void TSettingsBinder::Bind(const QString& key, std::function<void(const TSettingsFile*)> load,
                           std::function<bool(TSettingsFile&)> save) {
    bindings_.push_back({key, std::move(load), std::move(save)});
}

std::vector<const TSettingsBinder::TBinding*> TSettingsBinder::InSaveOrder() const {
    std::vector<const TBinding*> ordered;
    // Keys named in order_ come first, in that order. A name with no binding adds nothing, and a
    // key bound twice appears twice.
    for (const QString& key : order_)
        for (const TBinding& binding : bindings_)
            if (binding.key == key)
                ordered.push_back(&binding);
    for (const TBinding& binding : bindings_)
        if (!order_.contains(binding.key))
            ordered.push_back(&binding);
    return ordered;
}

QStringList TSettingsBinder::Keys() const {
    QStringList keys;
    for (const TBinding* binding : InSaveOrder())
        keys << binding->key;
    return keys;
}

void TSettingsBinder::Load() const {
    for (const TBinding& binding : bindings_)
        if (binding.load)
            binding.load(settings_);
}

bool TSettingsBinder::Save() const {
    // Without a settings file there is nothing to write, which counts as success.
    if (!settings_)
        return true;
    bool written = true;
    for (const TBinding* binding : InSaveOrder())
        if (binding->save && !binding->save(*settings_))
            written = false;
    return written;
}
