// The per-control store of persisted properties. Each control reads its properties when it is
// created and writes them back under the property's own name, with the same default on both
// sides; a value equal to its default is not stored, so a bag holds only what differs.
#pragma once

#include <QVariant>
#include <QVariantMap>

namespace kelvane::forms {

class PropertyBag {
public:
    PropertyBag() = default;
    explicit PropertyBag(QVariantMap stored) : stored_(std::move(stored)) {}

    // The stored value, or defaultValue when none is stored (converted to the default's type when
    // the default is valid).
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = {}) const {
        const auto it = find(name);
        if (it == stored_.constEnd())
            return defaultValue;
        if (defaultValue.isValid()) {
            QVariant converted = *it;
            if (converted.convert(defaultValue.metaType()))
                return converted;
            return defaultValue;
        }
        return *it;
    }

    // Stores value, or removes the entry when value equals defaultValue.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = {}) {
        for (auto it = find(name); it != stored_.constEnd(); it = find(name))
            stored_.remove(it.key());
        if (defaultValue.isValid() && value == defaultValue)
            stored_.remove(name);
        else
            stored_.insert(name, value);
    }

    bool contains(const QString& name) const { return find(name) != stored_.constEnd(); }
    const QVariantMap& stored() const { return stored_; }

private:
    QVariantMap::const_iterator find(const QString& name) const {
        const auto exact = stored_.constFind(name);
        if (exact != stored_.constEnd())
            return exact;
        for (auto it = stored_.constBegin(); it != stored_.constEnd(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it;
        return stored_.constEnd();
    }

    QVariantMap stored_;
};

} // namespace kelvane::forms
