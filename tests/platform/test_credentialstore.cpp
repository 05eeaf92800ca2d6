/*
 * Tests the credential store's contract in two forms. MemoryCredentialStore takes a shared QHash
 * that outlives each store, so a new store over the same hash acts as a restart.
 * KeychainCredentialStore runs against a live Secret Service. A store reads nothing until load,
 * loadInBackground or loadAfterFirstExposure is called, and whenLoaded queues its callback until
 * loading ends. Writes made while a load is pending must survive that load. A missing keychain
 * keeps passwords in memory and emits persistenceLost. The platform recorder must never see the
 * secret.
 */
#include "platform/credentialstore.h"
#include "platform/platformrecorder.h"
#include "platform/settingsfile.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

const QString kKey = QStringLiteral("passWord");
// Mixes spaces, CJK characters and the separator-like & and =, so each EXPECT_EQ against it checks
// an exact round trip rather than an escaped or trimmed copy.
const QString kSecret = QStringLiteral("s3cr et 密码&=");

TEST(MemoryCredentialStoreTest, APasswordOutlivesARestartAndRemovalIsFinal)
{
    // All three stores in this test share this hash, so what one writes is what the next one
    // loads.
    auto backing = std::make_shared<QHash<QString, QString>>();
    {
        MemoryCredentialStore store(backing);
        store.load({kKey});
        EXPECT_TRUE(store.isPersistent());
        EXPECT_TRUE(store.password(kKey).isEmpty());
        store.setPassword(kKey, kSecret);
        EXPECT_EQ(store.password(kKey), kSecret);
    }
    {
        MemoryCredentialStore restarted(backing);
        // Constructing a store reads nothing; the stored kSecret only appears after load.
        EXPECT_TRUE(restarted.password(kKey).isEmpty()) << "nothing is read before load";
        restarted.load({kKey});
        EXPECT_EQ(restarted.password(kKey), kSecret);
        restarted.removePassword(kKey);
        EXPECT_TRUE(restarted.password(kKey).isEmpty());
    }
    // A third store over the same backing shows that removePassword reached the shared hash and
    // not only the removing store's memory.
    MemoryCredentialStore again(backing);
    again.load({kKey});
    EXPECT_TRUE(again.password(kKey).isEmpty());
}

// Read in the background, as at start: the stored password arrives later, and one the member
// sets or removes meanwhile is not overwritten by the older stored one.
TEST(MemoryCredentialStoreTest, ABackgroundLoadNeverOverwritesANewerPassword)
{
    // Each case runs one action while the background read is pending and names the password that
    // must remain once the read lands.
    struct Case
    {
        const char *name;
        std::function<void(CredentialStore &)> meanwhile;
        QString expected;
    };
    const Case cases[] = {
        {"nothing meanwhile", [](CredentialStore &) {}, kSecret},
        {"set meanwhile", [](CredentialStore &store) { store.setPassword(kKey, QStringLiteral("newer")); },
         QStringLiteral("newer")},
        {"removed meanwhile", [](CredentialStore &store) { store.removePassword(kKey); }, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto backing = std::make_shared<QHash<QString, QString>>();
        backing->insert(kKey, kSecret);
        MemoryCredentialStore store(backing);
        // Holds the background read back so that the checks and the meanwhile action below run
        // while isLoading is still true.
        store.setReadDelay(100);
        bool loaded = false;
        store.loadInBackground({kKey});
        // Attached after loadInBackground returns; because the read is delayed, whenLoaded must
        // queue the callback, which the following EXPECT_FALSE(loaded) checks.
        store.whenLoaded(&store, [&] { loaded = true; });
        EXPECT_TRUE(store.isLoading());
        EXPECT_FALSE(loaded);
        // Traced: with nothing meanwhile the stored kSecret arrives; a set gives "newer"; a remove
        // leaves an empty string, even though the backing still holds kSecret.
        c.meanwhile(store);
        ASSERT_TRUE(waitUntil([&] { return loaded; }));
        EXPECT_FALSE(store.isLoading());
        EXPECT_EQ(store.password(kKey), c.expected);
        bool again = false;
        // Once the load is finished, whenLoaded must run its callback synchronously, before the
        // next line.
        store.whenLoaded(&store, [&] { again = true; });
        EXPECT_TRUE(again) << "after the load, at once";
    }
}

// At start the keychain is read once the first window is on screen, or as soon as somebody
// waits for it; either way the load counts from the call, so a password set meanwhile wins.
TEST(MemoryCredentialStoreTest, AHeldLoadStartsWithTheFirstWindowOrWhenAwaited)
{
    struct Case
    {
        const char *name;
        bool setMeanwhile;
        bool awaitBeforeAnyWindow;
    };
    const Case cases[] = {
        {"the window comes", false, false},
        {"the window comes, set meanwhile", true, false},
        {"awaited before any window", false, true},
        {"awaited before any window, set meanwhile", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QWindowList windows = QGuiApplication::topLevelWindows();
        // No window may be exposed yet, otherwise loadAfterFirstExposure could start the read at
        // once and the held state could not be observed.
        ASSERT_TRUE(std::none_of(windows.cbegin(), windows.cend(), [](QWindow *w) { return w->isExposed(); }));
        auto backing = std::make_shared<QHash<QString, QString>>();
        backing->insert(kKey, kSecret);
        MemoryCredentialStore store(backing);
        store.loadAfterFirstExposure({kKey});
        EXPECT_TRUE(store.isLoading());
        // One turn of the event loop shows the read is held until exposure, not merely queued for
        // the next turn.
        QCoreApplication::processEvents();
        EXPECT_TRUE(store.isLoading()) << "read before any window is on screen";
        EXPECT_TRUE(store.password(kKey).isEmpty());
        if (c.setMeanwhile)
            store.setPassword(kKey, QStringLiteral("newer"));

        bool loaded = false;
        // Created in every case but shown only when nobody awaits, so in the await cases only
        // whenLoaded can start the read.
        QWidget window;
        if (c.awaitBeforeAnyWindow) {
            store.whenLoaded(&store, [&] { loaded = true; });
        } else {
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            ASSERT_TRUE(waitUntil([&] { return !store.isLoading(); })) << "the window did not start the read";
            store.whenLoaded(&store, [&] { loaded = true; });
        }
        ASSERT_TRUE(waitUntil([&] { return loaded && !store.isLoading(); }));
        // With setMeanwhile, the "newer" written before the read started must beat the stored
        // kSecret, whichever event triggered the read.
        EXPECT_EQ(store.password(kKey), c.setMeanwhile ? QStringLiteral("newer") : kSecret);
    }
}

TEST(MemoryCredentialStoreTest, WithoutAKeychainThePasswordLastsForThisRunOnly)
{
    auto backing = std::make_shared<QHash<QString, QString>>();
    // false marks the keychain as unavailable, so load fails to persist and must emit
    // persistenceLost exactly once.
    MemoryCredentialStore store(backing, false);
    QStringList reasons;
    QObject::connect(&store, &CredentialStore::persistenceLost, [&](const QString &r) { reasons.append(r); });
    store.load({kKey});
    EXPECT_FALSE(store.isPersistent());
    EXPECT_EQ(reasons.size(), 1);

    store.setPassword(kKey, kSecret);
    EXPECT_EQ(store.password(kKey), kSecret) << "the running session still logs in";
    // The password lives only in the store's memory; nothing is written to the backing in its
    // place.
    EXPECT_TRUE(backing->isEmpty()) << "no plain-text fallback";
    EXPECT_EQ(reasons.size(), 1) << "reported once";

    // The next run over the same backing, now with a working keychain, finds no password.
    MemoryCredentialStore nextRun(backing, true);
    nextRun.load({kKey});
    EXPECT_TRUE(nextRun.password(kKey).isEmpty());
}

TEST(MemoryCredentialStoreTest, ANoKeychainFoundOnlyAtTheFirstWriteStillKeepsThePassword)
{
    // With a null backing and no keychain, isPersistent stays true until a keychain operation
    // fails; here that is the first setPassword.
    MemoryCredentialStore store(nullptr, false);
    EXPECT_TRUE(store.isPersistent()) << "nothing asked yet";
    store.setPassword(kKey, kSecret);
    EXPECT_FALSE(store.isPersistent());
    EXPECT_EQ(store.password(kKey), kSecret);
}

TEST(CredentialStoreTest, TheRecorderAndTheLogNeverCarryThePassword)
{
    PlatformRecorder::shared().clear();
    // The recorder was cleared above, so exactly the setPassword and removePassword calls are
    // expected.
    MemoryCredentialStore store;
    store.setPassword(kKey, kSecret);
    store.removePassword(kKey);
    const auto calls = PlatformRecorder::shared().calls("CredentialStore");
    ASSERT_EQ(calls.size(), 2);
    for (const PlatformCall &call : calls) {
        EXPECT_EQ(call.arguments.value("key").toString(), kKey);
        // Checks both the recorder's text rendering and every raw argument, so the secret appears
        // in neither.
        EXPECT_FALSE(PlatformRecorder::describe(call).contains(kSecret));
        for (const QVariant &value : call.arguments)
            EXPECT_NE(value.toString(), kSecret);
    }
}

TEST(CredentialStoreTest, TheDefaultStoreIsForThisRunOnly)
{
    // Dropping the installed store makes shared() build its default, which keeps passwords for
    // this run only; the reset at the end stops later tests from inheriting it.
    CredentialStore::setShared(nullptr);
    CredentialStore &store = CredentialStore::shared();
    store.setPassword(kKey, kSecret);
    EXPECT_FALSE(store.isPersistent());
    EXPECT_EQ(store.password(kKey), kSecret);
    CredentialStore::setShared(nullptr);
}

// The desktop's Secret Service, as scripts/test provides it (a private D-Bus session with an
// unlocked gnome-keyring).
TEST(KeychainCredentialStoreTest, ThePasswordGoesThroughTheSecretServiceAndNotTheSettingsFile)
{
    // Adding the process id gives each run its own service entry, so concurrent or earlier runs
    // cannot supply or remove this test's password.
    const QString service = QStringLiteral("twk-client-test-%1").arg(QCoreApplication::applicationPid());
    {
        KeychainCredentialStore probe(service, 5000);
        probe.load({kKey});
        // If no Secret Service answers, the store is not persistent after load, and the test skips
        // instead of failing.
        if (!probe.isPersistent())
            GTEST_SKIP() << "no Secret Service answers on this machine; scripts/test runs one "
                            "(dbus-run-session with an unlocked gnome-keyring-daemon)";
        EXPECT_TRUE(probe.password(kKey).isEmpty());
        probe.setPassword(kKey, kSecret);
        // flush must finish the write before this store goes away, since the next block reads
        // through a separate store object.
        ASSERT_TRUE(probe.flush());
        EXPECT_TRUE(probe.isPersistent());
    }
    {
        // As at start: read without waiting.
        KeychainCredentialStore background(service, 5000);
        bool loaded = false;
        background.loadInBackground({kKey});
        background.whenLoaded(&background, [&] { loaded = true; });
        ASSERT_TRUE(waitUntil([&] { return loaded; }));
        EXPECT_EQ(background.password(kKey), kSecret);
    }
    {
        KeychainCredentialStore restarted(service, 5000);
        restarted.load({kKey});
        EXPECT_EQ(restarted.password(kKey), kSecret);
        restarted.removePassword(kKey);
        ASSERT_TRUE(restarted.flush());
    }
    KeychainCredentialStore again(service, 5000);
    again.load({kKey});
    EXPECT_TRUE(again.isPersistent());
    EXPECT_TRUE(again.password(kKey).isEmpty());

    // Syncs pending settings to disk before scanning the raw file; if the file cannot be opened,
    // no settings were written and the check is skipped.
    SettingsFile::instance().sync();
    QFile settings(SettingsFile::instance().path());
    if (settings.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(QString::fromUtf8(settings.readAll()).contains(kSecret));
    }
}

} // namespace
