#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// Where the stored password lives: the platform keychain, never the settings file. The phone
// read its stored password synchronously, so the store keeps an in-memory cache that load()
// fills at start and that every read answers from. When no keychain answers, a password is kept
// for this run only (isPersistent() turns false) and the next start cannot log in by itself;
// there is no plain-text fallback. Calls are recorded (PlatformRecorder, layer
// "CredentialStore") without their values.
class CredentialStore : public QObject
{
    Q_OBJECT

public:
    ~CredentialStore() override;

    static CredentialStore &shared();
    // Replaces the shared store. Until one is installed it is a store for this run only.
    static void setShared(std::unique_ptr<CredentialStore> store);

    // Reads the entries into the cache; returns once each is answered or the backend gave up.
    void load(const QStringList &keys);

    QString password(const QString &key) const;
    void setPassword(const QString &key, const QString &password);
    void removePassword(const QString &key);

    // False once the backend failed: passwords then live for this run only.
    bool isPersistent() const;
    // Waits until the backend has taken every change (the process is about to end).
    virtual bool flush(int timeoutMs = 5000);

Q_SIGNALS:
    void persistenceLost(const QString &reason);

protected:
    CredentialStore() = default;

    enum class ReadResult {
        Found,
        NotFound,
        Failed,
    };
    virtual ReadResult read(const QString &key, QString *password, QString *error) = 0;
    virtual void write(const QString &key, const QString &password) = 0;
    virtual void erase(const QString &key) = 0;

    // Backends report a failed write or erase here.
    void backendFailed(const QString &reason);

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_cache;
    bool m_persistent = true;
};

// The desktop keychain (Secret Service, KWallet ...) through qtkeychain.
class KeychainCredentialStore final : public CredentialStore
{
    Q_OBJECT

public:
    explicit KeychainCredentialStore(const QString &service, int timeoutMs = 10000);

    bool flush(int timeoutMs = 5000) override;

protected:
    ReadResult read(const QString &key, QString *password, QString *error) override;
    void write(const QString &key, const QString &password) override;
    void erase(const QString &key) override;

private:
    QString m_service;
    int m_timeoutMs;
    int m_pending = 0;
};

// The twin for tests: a backing map that outlives one store (so a test can restart), or no
// backend at all (available = false), as on a machine where no keychain answers.
class MemoryCredentialStore final : public CredentialStore
{
    Q_OBJECT

public:
    using Backing = std::shared_ptr<QHash<QString, QString>>;

    explicit MemoryCredentialStore(Backing backing = std::make_shared<QHash<QString, QString>>(),
                                   bool available = true);

    Backing backing() const { return m_backing; }

protected:
    ReadResult read(const QString &key, QString *password, QString *error) override;
    void write(const QString &key, const QString &password) override;
    void erase(const QString &key) override;

private:
    Backing m_backing;
    bool m_available;
};
