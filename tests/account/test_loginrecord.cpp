/*
 * Unit tests for LoginRecord. The account, the last login time and the auto-login flag go to user
 * defaults, while the password goes to the shared credential store. Each test starts with an
 * in-memory credential store, the four keys removed and a manual clock installed as current, so
 * ages and stored times are fully set by the test. TearDown uninstalls both the clock and the
 * store.
 */
#include "account/loginrecord.h"
#include "platform/clock.h"
#include "platform/credentialstore.h"
#include "platform/settingsfile.h"
#include "platform/userdefaults.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class LoginRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CredentialStore::setShared(std::make_unique<MemoryCredentialStore>());
        for (const QString &key :
             {LoginRecord::AccountKey, LoginRecord::PasswordKey, LoginRecord::LastTimeKey, LoginRecord::AutoLoginKey})
            UserDefaults::standard().removeObjectForKey(key);
        Clock::setCurrent(&clock);
    }
    void TearDown() override
    {
        Clock::setCurrent(nullptr);
        CredentialStore::setShared(nullptr);
    }

    // Syncs first so the file on disk holds the latest values. Returns empty text if the file
    // cannot be opened.
    static QString settingsText()
    {
        SettingsFile::instance().sync();
        QFile file(SettingsFile::instance().path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // A fixed start time that the tests advance by hand.
    ManualClock clock{QDateTime::fromSecsSinceEpoch(1900000000)};
};

TEST_F(LoginRecordTest, ALoginIsStoredWithThePasswordOutsideTheSettingsFile)
{
    // Spaces, an equals sign and non-ASCII characters would all be visible in the settings text if
    // the password were written there.
    const QString password = QStringLiteral("pa ss=密码");
    ASSERT_TRUE(LoginRecord::saveLogin("13800138000", password));
    EXPECT_EQ(LoginRecord::account(), "13800138000");
    EXPECT_EQ(LoginRecord::password(), password);
    EXPECT_TRUE(LoginRecord::canAutoLogin());
    EXPECT_EQ(LoginRecord::lastTime(), clock.now());
    EXPECT_EQ(LoginRecord::secondsSinceLastLogin(), 0);

    const QString text = settingsText();
    EXPECT_TRUE(text.contains("13800138000"));
    EXPECT_FALSE(text.contains(password));
    EXPECT_FALSE(text.contains("passWord"));
}

TEST_F(LoginRecordTest, TheAgeIsInWholeSecondsAndAMissingDateIsVeryOld)
{
    LoginRecord::saveLogin("13800138000", "secret1");
    struct Case
    {
        qint64 advanceMs;
        qint64 age;
    };
    // The advances add up. 999 ms gives age 0. Adding 604799 s minus 999 ms lands exactly on
    // 604799 s, and one more second gives 604800. Partial seconds are dropped.
    const Case cases[] = {{999, 0}, {604799 * 1000LL - 999, 604799}, {1000, 604800}};
    for (const Case &c : cases) {
        clock.setNow(clock.now().addMSecs(c.advanceMs));
        EXPECT_EQ(LoginRecord::secondsSinceLastLogin(), c.age);
    }
    // A missing value, a non-date string and a number each count as older than MaximumAgeSeconds.
    for (const QVariant &stored : {QVariant(), QVariant("not a date"), QVariant(12)}) {
        if (stored.isValid())
            UserDefaults::standard().setObject(stored, LoginRecord::LastTimeKey);
        else
            UserDefaults::standard().removeObjectForKey(LoginRecord::LastTimeKey);
        EXPECT_GT(LoginRecord::secondsSinceLastLogin(), LoginRecord::MaximumAgeSeconds)
            << stored.toString().toStdString();
    }
}

TEST_F(LoginRecordTest, ForcedLogoutTakesThePasswordOnlyAndLogoutAlsoTheDateAndFlag)
{
    LoginRecord::saveLogin("13800138000", "secret1");
    // removePassword leaves the account, the time and the flag in place; clearForLogout also
    // removes the time and the flag, but still keeps the account.
    LoginRecord::removePassword();
    EXPECT_TRUE(LoginRecord::password().isEmpty());
    EXPECT_EQ(LoginRecord::account(), "13800138000");
    EXPECT_TRUE(LoginRecord::lastTime().isValid());
    EXPECT_TRUE(LoginRecord::canAutoLogin());

    LoginRecord::saveLogin("13800138000", "secret1");
    ASSERT_TRUE(LoginRecord::clearForLogout());
    EXPECT_TRUE(LoginRecord::password().isEmpty());
    EXPECT_FALSE(LoginRecord::lastTime().isValid());
    EXPECT_FALSE(LoginRecord::canAutoLogin());
    EXPECT_EQ(LoginRecord::account(), "13800138000");
}

TEST_F(LoginRecordTest, TheStoredLastTimeSurvivesTheRoundTripThroughTheFile)
{
    // A leap-day time with milliseconds and a +8 h offset, both of which must survive being
    // written and read back.
    clock.setNow(QDateTime(QDate(2040, 2, 29), QTime(23, 59, 59, 250), Qt::OffsetFromUTC, 8 * 3600));
    LoginRecord::saveLastTime();
    SettingsFile::instance().setPath(SettingsFile::instance().path()); // reload from disk
    EXPECT_EQ(LoginRecord::lastTime(), clock.now());
    EXPECT_EQ(LoginRecord::lastTime().toMSecsSinceEpoch(), clock.now().toMSecsSinceEpoch());
}

} // namespace
