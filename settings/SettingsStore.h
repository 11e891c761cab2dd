#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QSettings;

// The per-user settings file with the typed accessors every subsystem reads
// and writes settings through. Free of widgets, so the Director and the
// window share one store.
class SettingsStore {
public:
    // Opens the user's settings file.
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool getSettingBool(const QString& key) const;
    int getSettingInt(const QString& key) const;
    double getSettingDouble(const QString& key) const;
    QString getSettingString(const QString& key) const;
    bool hasSetting(const QString& key) const;
    // Any stored value (a saved window geometry, say); invalid when missing.
    QVariant getSettingValue(const QString& key) const;

    // Each typed setter writes the file at once.
    void updateSettingBool(const QString& key, bool value);
    void updateSettingInt(const QString& key, int value);
    void updateSettingDouble(const QString& key, double value);
    void updateSettingString(const QString& key, const QString& value);
    void setSettingValue(const QString& key, const QVariant& value);
    // Writes the file when anything changed. A write that fails (a full
    // disk, a folder that cannot be written) leaves the old file whole, keeps
    // the values in memory for the next try, and is told to the listener.
    bool syncSettings();
    using WriteFailureListener = std::function<void(const QString& message)>;
    void setWriteFailureListener(WriteFailureListener listener);
    QString fileName() const;

    // Gives every missing key its default; present keys keep their value.
    void writeDefaultSettings();

private:
    int migratedEraserMode() const;
    // Sets a value unless the store holds it already.
    void store(const QString& key, const QVariant& value);
    bool holds(const QString& key, const QVariant& value) const;
    bool writeChecked(bool keepUnwritten);

    std::unique_ptr<QSettings> m_settings;
    // Values set since the file last took them.
    bool m_unwritten = false;
    WriteFailureListener m_writeFailed;
};
