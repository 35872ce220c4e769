// The profile store over QSettings: an INI file whose values are QByteArray records.
#include "platform/os/profile_store.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstring>

struct ProfileFile {
    QString path;
};

static constexpr int kProfileLockWaitMs = 2000;

static void close_profile(ProfileFile *p) {
    delete p;
}

ProfileHandle ProfileOpen(const std::string &path) {
    ProfileHandle none(nullptr, close_profile);
    if (path.empty())
        return none;
    const QString name = QString::fromStdString(path);
    const QFileInfo info(name);
    if (info.exists()) {
        if (!info.isFile())
            return none;
    } else {
        // Create the empty file now, so a place that cannot hold a profile is known at once
        // and every later save is skipped rather than failing each time.
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return none;
    }
    return ProfileHandle(new ProfileFile{name}, close_profile);
}

// A fresh QSettings per operation keeps its sticky status to that one operation; Qt's own
// cache of the parsed file makes this cheap and reloads the file when it changed on disk.
static QString settings_key(const char *app, const char *key) {
    return QString::fromUtf8(app) + QLatin1Char('/') + QString::fromUtf8(key);
}

// The stored value, or false when there is none of the byte-value kind. A file that cannot be
// read counts as holding nothing; of a damaged one, what still parses is taken.
static bool read_value(ProfileFile *p, const char *app, const char *key, QByteArray *out) {
    if (!p)
        return false;
    QFile probe(p->path);
    if (!probe.open(QIODevice::ReadOnly))
        return false;
    probe.close();
    // The parse status is not consulted: Qt keeps parsed files in a cache that forgets their
    // format errors, so the status would differ between the first read of a file and later
    // ones. What counts is the value itself: a byte array under the key, or nothing.
    QSettings settings(p->path, QSettings::IniFormat);
    const QVariant value = settings.value(settings_key(app, key));
    if (value.typeId() != QMetaType::QByteArray)
        return false;
    *out = value.toByteArray();
    return true;
}

bool ProfileQuerySize(ProfileFile *p, const char *app, const char *key, uint32_t *size) {
    QByteArray value;
    if (!read_value(p, app, key, &value))
        return false;
    *size = uint32_t(value.size());
    return true;
}

uint32_t ProfileRead(ProfileFile *p, const char *app, const char *key, void *buf, uint32_t max) {
    QByteArray value;
    if (!read_value(p, app, key, &value))
        return 0;
    const uint32_t n = std::min<uint32_t>(max, uint32_t(value.size()));
    std::memcpy(buf, value.constData(), n);
    return n;
}

// QSettings takes the file's lock for its write and would wait for it without end: behind a
// lock that a crashed run left and that cannot be removed, or one a hung program holds. So
// the lock is first taken here, with a bound, which also takes over a stale one, and let go
// again for QSettings to take at once.
static bool lock_is_free(const QString &path) {
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kProfileLockWaitMs))
        return false;
    lock.unlock();
    return true;
}

bool ProfileWrite(ProfileFile *p, const char *app, const char *key, const void *data, uint32_t size,
                  bool *locked) {
    if (locked)
        *locked = false;
    if (!p)
        return false;
    if (!lock_is_free(p->path)) {
        if (locked)
            *locked = true;
        return false;
    }
    const QByteArray value(static_cast<const char *>(data), qsizetype(size));
    QSettings::Status status;
    {
        QSettings settings(p->path, QSettings::IniFormat);
        // A file that does not parse held nothing readable; start it afresh rather than
        // carry its debris along with the record.
        if (settings.status() == QSettings::FormatError)
            settings.clear();
        // Only a complete replacement of the file will do; never a half-written profile.
        settings.setAtomicSyncRequired(true);
        settings.setValue(settings_key(app, key), value);
        settings.sync();
        status = settings.status();
    }
    if (status == QSettings::NoError)
        return true;
    if (status == QSettings::AccessError)
        return false;
    // The status sticks from the parse of an unreadable old file even when the new one was
    // written; what the file now holds decides.
    QByteArray back;
    return read_value(p, app, key, &back) && back == value;
}
