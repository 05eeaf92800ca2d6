#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Where the stored password lives: the platform keychain, never the settings file. The phone
// read its stored password synchronously, so the store keeps an in-memory cache that every
// read answers from, filled at start by loadInBackground() while the launch image shows (a
// keychain on D-Bus may take its time, and the first window does not wait for it). When no keychain answers, a password
// is kept for this run only (isPersistent() turns false) and the next start cannot log in by itself; there is no
// plain-text fallback. Calls are recorded (PlatformRecorder, layer "CredentialStore") without their values.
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
    // The same without waiting (main thread): loaded() follows once each entry is answered. A
    // password set or removed meanwhile is not overwritten by the older stored one.
    void loadInBackground(const QStringList &keys);
    // The same, but the reads start once the first window is on screen, or at once when
    // whenLoaded() is asked first: a keychain on D-Bus keeps the main thread busy for a while
    // (without a session bus it starts dbus-launch), which the first frame need not wait for.
    // Loading from the call: whenLoaded() waits, and a password set meanwhile wins.
    void loadAfterFirstExposure(const QStringList &keys);
    bool isLoading() const;
    // Runs fn now when no load is under way, else once it has ended (never when context is gone).
    void whenLoaded(const QObject *context, std::function<void()> fn);

    QString password(const QString &key) const;
    void setPassword(const QString &key, const QString &password);
    void removePassword(const QString &key);

    // False once the backend failed: passwords then live for this run only.
    bool isPersistent() const;
    // Waits until the backend has taken every change (the process is about to end).
    virtual bool flush(int timeoutMs = 5000);

Q_SIGNALS:
    void persistenceLost(const QString &reason);
    void loaded();

protected:
    CredentialStore() = default;

    enum class ReadResult {
        Found,
        NotFound,
        Failed,
    };
    virtual ReadResult read(const QString &key, QString *password, QString *error) = 0;
    using ReadDone = std::function<void(ReadResult result, const QString &password, const QString &error)>;
    // Reads without blocking; done runs on the main thread. By default the read is made at once.
    virtual void readAsync(const QString &key, ReadDone done);
    virtual void write(const QString &key, const QString &password) = 0;
    virtual void erase(const QString &key) = 0;

    // Backends report a failed write or erase here.
    void backendFailed(const QString &reason);

private:
    // Reads entries already counted as pending.
    void startReads(const QStringList &keys);
    void startHeldReads();
    // Takes one answer of a load into the cache; true when the entry was found.
    bool takeAnswer(const QString &key, ReadResult result, const QString &password, const QString &error);
    void recordLoad(const QStringList &keys, const QStringList &found);

    mutable QMutex m_mutex;
    QHash<QString, QString> m_cache;
    bool m_persistent = true;
    int m_pendingReads = 0;
    QSet<QString> m_changedWhileLoading;
    QStringList m_heldReads; // main thread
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
    void readAsync(const QString &key, ReadDone done) override;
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
    // A read that does not wait answers after this long, as a keychain on D-Bus may.
    void setReadDelay(int ms) { m_readDelayMs = ms; }

protected:
    ReadResult read(const QString &key, QString *password, QString *error) override;
    void readAsync(const QString &key, ReadDone done) override;
    void write(const QString &key, const QString &password) override;
    void erase(const QString &key) override;

private:
    Backing m_backing;
    bool m_available;
    int m_readDelayMs = 0;
};
