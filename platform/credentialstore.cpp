/*
 * Keeps passwords in a memory cache in front of a backend. Reads fill the cache, while setPassword
 * and removePassword update it at once and pass the change on to the backend's write or erase.
 * Loads can run synchronously, asynchronously, or be held until the first window exposure; a
 * pending-read counter tells isLoading and whenLoaded when all of them are done. Keys changed
 * during a load are remembered, so a late read cannot overwrite the newer value. A backend failure
 * turns persistence off once and reports it on the main thread. The keychain store runs keychain
 * jobs with a time limit; the memory store keeps its entries in a shareable hash.
 */
#include "platform/credentialstore.h"

#include "platform/dispatch.h"
#include "platform/logging.h"
#include "platform/platformrecorder.h"
#include "platform/sharedinstance.h"
#include "platform/startupprobe.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <utility>

namespace {

const QString kCredentialStoreLayer = QStringLiteral("CredentialStore");

} // namespace

CredentialStore::~CredentialStore() = default;

// The fallback is a memory store created unavailable, so every read fails and nothing ever reaches
// its backing hash.
CredentialStore &CredentialStore::shared()
{
    // Until main installs the keychain, nothing outlives the run.
    return sharedInstance<CredentialStore>(
        []() -> std::unique_ptr<CredentialStore> { return std::make_unique<MemoryCredentialStore>(nullptr, false); });
}

void CredentialStore::setShared(std::unique_ptr<CredentialStore> store)
{
    replaceSharedInstance(std::move(store));
}

// Reads each key in turn on the calling thread; found lists only the keys that were present, and
// one recordLoad covers the whole batch.
void CredentialStore::load(const QStringList &keys)
{
    QStringList found;
    for (const QString &key : keys) {
        QString value;
        QString error;
        const ReadResult result = read(key, &value, &error);
        if (takeAnswer(key, result, value, error))
            found.append(key);
    }
    recordLoad(keys, found);
}

void CredentialStore::loadInBackground(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    {
        QMutexLocker lock(&m_mutex);
        // The counter rises for the whole batch before any read starts. An answer that arrives
        // immediately, inside readAsync, therefore cannot bring the count to zero and emit loaded
        // while other keys of the batch are still unread.
        m_pendingReads += int(keys.size());
    }
    startReads(keys);
}

void CredentialStore::loadAfterFirstExposure(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_pendingReads += int(keys.size());
    }
    // Held keys accumulate across calls and already count as pending, so whenLoaded waits for them
    // even before they start.
    m_heldReads += keys;
    // startHeldReads swaps the list out, so whichever of the exposure and whenLoaded comes first
    // starts the reads, and the other finds nothing left to start.
    afterFirstExposure(this, [this] { startHeldReads(); });
}

void CredentialStore::startHeldReads()
{
    const QStringList keys = std::exchange(m_heldReads, {});
    if (!keys.isEmpty())
        startReads(keys);
}

void CredentialStore::startReads(const QStringList &keys)
{
    // found and left belong to this batch alone, while m_pendingReads spans all batches. Example:
    // batches of 2 keys and 1 key make the pending count 3; the one-key batch records its load
    // after its own read, but loaded fires only after the third answer.
    auto found = std::make_shared<QStringList>();
    auto left = std::make_shared<int>(int(keys.size()));
    for (const QString &key : keys) {
        readAsync(key, [this, keys, key, found, left](ReadResult result, const QString &value, const QString &error) {
            if (takeAnswer(key, result, value, error))
                found->append(key);
            bool ended = false;
            {
                QMutexLocker lock(&m_mutex);
                // The changed-key set is cleared only when no read of any batch remains, since
                // until then a late answer could still overwrite a newer value.
                ended = --m_pendingReads == 0;
                if (ended)
                    m_changedWhileLoading.clear();
            }
            if (--*left == 0)
                recordLoad(keys, *found);
            // Emitted after the lock is released, so slots may call back into the store.
            if (ended)
                Q_EMIT loaded();
        });
    }
}

bool CredentialStore::isLoading() const
{
    QMutexLocker lock(&m_mutex);
    return m_pendingReads > 0;
}

void CredentialStore::whenLoaded(const QObject *context, std::function<void()> fn)
{
    // When nothing is pending, fn runs at once. Otherwise it runs once on the next loaded signal,
    // and not at all if context is destroyed first.
    if (!isLoading()) {
        fn();
        return;
    }
    connect(this, &CredentialStore::loaded, context, std::move(fn), Qt::SingleShotConnection);
    // Nobody waits for a window that may never show.
    startHeldReads();
}

bool CredentialStore::takeAnswer(const QString &key, ReadResult result, const QString &password, const QString &error)
{
    switch (result) {
    case ReadResult::Found: {
        QMutexLocker lock(&m_mutex);
        // The member changed it while the old one was being read.
        if (!m_changedWhileLoading.contains(key))
            m_cache.insert(key, password);
        // The key still counts as found in the load record even when the cached newer value is
        // kept.
        return true;
    }
    case ReadResult::NotFound:
        return false;
    // Only a failure costs persistence; a missing entry does not.
    case ReadResult::Failed:
        backendFailed(error);
        return false;
    }
    return false;
}

void CredentialStore::recordLoad(const QStringList &keys, const QStringList &found)
{
    PlatformRecorder::shared().record(kCredentialStoreLayer, QStringLiteral("load"),
                                      {{QStringLiteral("keys"), keys},
                                       {QStringLiteral("found"), found},
                                       {QStringLiteral("persistent"), isPersistent()}});
}

// The base behaviour answers synchronously, inside the call, so callers must be ready for done to
// run before readAsync returns.
void CredentialStore::readAsync(const QString &key, ReadDone done)
{
    QString value;
    QString error;
    const ReadResult result = read(key, &value, &error);
    done(result, value, error);
}

QString CredentialStore::password(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_cache.value(key);
}

void CredentialStore::setPassword(const QString &key, const QString &password)
{
    bool persistent = false;
    {
        QMutexLocker lock(&m_mutex);
        m_cache.insert(key, password);
        // The flag is read under the same lock as the cache update. The write itself happens
        // outside the lock, because a backend may call backendFailed, which takes the lock again.
        persistent = m_persistent;
        if (m_pendingReads > 0)
            m_changedWhileLoading.insert(key);
    }
    PlatformRecorder::shared().record(kCredentialStoreLayer, QStringLiteral("setPassword"),
                                      {{QStringLiteral("key"), key}, {QStringLiteral("persistent"), persistent}});
    // Without a keychain there is nowhere safe to put it; the cache keeps it for this run.
    if (persistent)
        write(key, password);
}

void CredentialStore::removePassword(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        m_cache.remove(key);
        if (m_pendingReads > 0)
            m_changedWhileLoading.insert(key);
    }
    PlatformRecorder::shared().record(kCredentialStoreLayer, QStringLiteral("removePassword"),
                                      {{QStringLiteral("key"), key}});
    // Erased even when the keychain failed before: an old entry must not come back next start.
    erase(key);
}

bool CredentialStore::isPersistent() const
{
    QMutexLocker lock(&m_mutex);
    return m_persistent;
}

// Base stores queue nothing, so they report success at once.
bool CredentialStore::flush(int timeoutMs)
{
    Q_UNUSED(timeoutMs)
    return true;
}

void CredentialStore::backendFailed(const QString &reason)
{
    {
        QMutexLocker lock(&m_mutex);
        // Only the first failure warns, records and signals; later failures return here.
        if (!m_persistent)
            return;
        m_persistent = false;
    }
    qCWarning(lcCredentials).noquote() << "no keychain answers (" + reason
                                              + "): the password is kept for this run only and the next "
                                                "start shows the login form";
    PlatformRecorder::shared().record(kCredentialStoreLayer, QStringLiteral("persistenceLost"),
                                      {{QStringLiteral("reason"), reason}});
    // From another thread the signal is queued to the main thread, and it is dropped if the store
    // is gone by then.
    if (isMainThread())
        Q_EMIT persistenceLost(reason);
    else
        dispatchMain([guard = QPointer<CredentialStore>(this), reason] {
            if (guard)
                Q_EMIT guard->persistenceLost(reason);
        });
}

KeychainCredentialStore::KeychainCredentialStore(const QString &service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs)
{}

CredentialStore::ReadResult KeychainCredentialStore::read(const QString &key, QString *password, QString *error)
{
    // A local event loop turns the asynchronous job into a blocking read; other events, except
    // user input, keep being processed meanwhile.
    QEventLoop loop;
    bool answered = false;
    ReadResult result = ReadResult::Failed;
    // answered is checked afterwards because the answer may come inside readAsync itself; a quit
    // issued before exec would be lost, and the loop would then wait for an answer already given.
    readAsync(key, [&](ReadResult answer, const QString &value, const QString &reason) {
        answered = true;
        result = answer;
        *password = value;
        *error = reason;
        loop.quit();
    });
    // readAsync answers once, at the latest when its time is up.
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

void KeychainCredentialStore::readAsync(const QString &key, ReadDone done)
{
    // With auto-delete off, the job stays alive after finished so its error and text can be read
    // in the handler, which then deletes it.
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    // The first of the answer and the time limit counts.
    auto answer = std::make_shared<ReadDone>(std::move(done));
    // Both the finished handler and the timer exchange the shared callback with null, so whichever
    // runs second finds it empty and done is called at most once.
    connect(job, &QKeychain::Job::finished, this, [job, answer] {
        ReadResult result = ReadResult::Failed;
        QString value;
        QString error;
        switch (job->error()) {
        case QKeychain::NoError:
            value = job->textData();
            result = ReadResult::Found;
            break;
        case QKeychain::EntryNotFound:
            result = ReadResult::NotFound;
            break;
        default:
            error = job->errorString();
            break;
        }
        job->deleteLater();
        if (const ReadDone reply = std::exchange(*answer, nullptr))
            reply(result, value, error);
    });
    // The timer, like the connection, is bound to the store, so neither fires after the store is
    // destroyed.
    QTimer::singleShot(m_timeoutMs, this, [answer] {
        // The job may still finish later; it deletes itself then.
        if (const ReadDone reply = std::exchange(*answer, nullptr))
            reply(ReadResult::Failed, QString(), QStringLiteral("the keychain did not answer in time"));
    });
    job->start();
}

void KeychainCredentialStore::write(const QString &key, const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(password);
    // m_pending counts unfinished write and erase jobs for flush; read jobs are not counted.
    ++m_pending;
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *finishedJob) {
        --m_pending;
        if (finishedJob->error() != QKeychain::NoError)
            backendFailed(finishedJob->errorString());
    });
    job->start();
}

void KeychainCredentialStore::erase(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setInsecureFallback(false);
    job->setKey(key);
    ++m_pending;
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *finishedJob) {
        --m_pending;
        const QKeychain::Error error = finishedJob->error();
        // A missing entry is the intended result of an erase, not a failure.
        if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
            backendFailed(finishedJob->errorString());
    });
    job->start();
}

bool KeychainCredentialStore::flush(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Runs short event loops of at most 20 ms each so that the jobs' finished handlers can run,
    // stopping when nothing is pending or the time is up; the result says whether every job
    // finished.
    while (m_pending > 0 && timer.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return m_pending == 0;
}

MemoryCredentialStore::MemoryCredentialStore(Backing backing, bool available)
    : m_backing(backing ? std::move(backing) : std::make_shared<QHash<QString, QString>>()), m_available(available)
{}

CredentialStore::ReadResult MemoryCredentialStore::read(const QString &key, QString *password, QString *error)
{
    // An unavailable store fails every read, which through takeAnswer ends persistence.
    if (!m_available) {
        *error = QStringLiteral("no keychain");
        return ReadResult::Failed;
    }
    const auto it = m_backing->constFind(key);
    if (it == m_backing->cend())
        return ReadResult::NotFound;
    *password = *it;
    return ReadResult::Found;
}

void MemoryCredentialStore::readAsync(const QString &key, ReadDone done)
{
    // Without a delay the answer comes synchronously, inside this call.
    if (m_readDelayMs <= 0) {
        CredentialStore::readAsync(key, std::move(done));
        return;
    }
    // Precise: a coarse timer may answer up to a twentieth early, before the time it stands for.
    QTimer::singleShot(m_readDelayMs, Qt::PreciseTimer, this,
                       [this, key, done = std::move(done)] { CredentialStore::readAsync(key, done); });
}

void MemoryCredentialStore::write(const QString &key, const QString &password)
{
    // A write to an unavailable store goes through backendFailed, while an erase on such a store
    // silently does nothing.
    if (!m_available) {
        backendFailed(QStringLiteral("no keychain"));
        return;
    }
    m_backing->insert(key, password);
}

void MemoryCredentialStore::erase(const QString &key)
{
    if (m_available)
        m_backing->remove(key);
}
