/*
 * Points both settings formats, user and system scope, into folders of the temporary directory,
 * and writes or removes single user-scope keys there through a fresh QSettings.
 */
#include "support/TestSettings.h"

#include <QSettings>

TestSettings::TestSettings() {
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, m_dir.filePath(QStringLiteral("user")));
        QSettings::setPath(format, QSettings::SystemScope, m_dir.filePath(QStringLiteral("system")));
    }
}

void TestSettings::set(const QString &key, const QString &value) {
    QSettings settings(QSettings::UserScope, QStringLiteral("Quillet"), QStringLiteral("Quillet"));
    // Only a null string removes the key; an empty one is stored.
    if (value.isNull())
        settings.remove(key);
    else
        settings.setValue(key, value);
}
