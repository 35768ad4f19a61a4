#pragma once
// The program's settings kept in a temporary folder for as long as the object lives, so that
// no test reads or changes the user's own. Make it before the test's first QSettings (a member
// of the test class will do).
//
//   TestSettings m_settings;
//   ...
//   TestSettings::set(QLatin1String(WebAddresses::UpdateServerKey), server.base());

#include <QString>
#include <QTemporaryDir>

class TestSettings {
public:
    TestSettings();

    // Writes `value` under `key` in the program's settings; a null value removes the key.
    static void set(const QString &key, const QString &value);

private:
    QTemporaryDir m_dir;
};
