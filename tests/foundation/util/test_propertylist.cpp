/*
 * Tests the XML property-list reader: readPropertyList turns a document into a PropertyListResult
 * whose ok() is true only with a valid value and no error. Each value kind maps to its own
 * QVariant type, and each malformed document must fail with an invalid value and an error that
 * starts with a line position. readPropertyListFile and bundlePropertyList take the same path from
 * a file or from a name, and a missing file's error names its path.
 */
#include "foundation/util/propertylist.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

namespace {

// Wraps a body in the XML declaration and the plist root with no white space, so the cases differ
// only in their body; cases that test the root itself skip this helper.
QByteArray plist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

} // namespace

TEST(PropertyList, ReadsEveryValueKind)
{
    // Covers every element kind at once: escaped text in a string, a negative integer, base64 that
    // spans lines with white space around it, empty containers nested in an array, and a
    // self-closing string.
    const PropertyListResult result = readPropertyList(plist(R"(
        <dict>
            <key>name</key><string>北京 &amp; 天津</string>
            <key>count</key><integer>-42</integer>
            <key>ratio</key><real>0.25</real>
            <key>on</key><true/>
            <key>off</key><false/>
            <key>when</key><date>2026-03-01T08:30:00Z</date>
            <key>bytes</key><data>
                AAEC
                /w==
            </data>
            <key>list</key><array><string>a</string><dict/><array/></array>
            <key>empty</key><string/>
        </dict>)"));
    ASSERT_TRUE(result.ok()) << qPrintable(result.error);
    const QVariantMap map = result.value.toMap();
    EXPECT_EQ(map.value(QStringLiteral("name")), QVariant(QStringLiteral("北京 & 天津")));
    // Integers are read as qlonglong, so comparing against a plain int QVariant would fail.
    EXPECT_EQ(map.value(QStringLiteral("count")), QVariant(qlonglong(-42)));
    EXPECT_EQ(map.value(QStringLiteral("ratio")), QVariant(0.25));
    EXPECT_EQ(map.value(QStringLiteral("on")), QVariant(true));
    EXPECT_EQ(map.value(QStringLiteral("off")), QVariant(false));
    // A trailing Z must give a UTC time, so the date compares equal to an explicit UTC QDateTime.
    EXPECT_EQ(map.value(QStringLiteral("when")).toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC));
    // The two base64 chunks must join across the line break and indentation into one four-byte
    // array, with no separator added.
    EXPECT_EQ(map.value(QStringLiteral("bytes")).toByteArray(), QByteArray("\x00\x01\x02\xff", 4));
    const QVariantList list = map.value(QStringLiteral("list")).toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0), QVariant(QStringLiteral("a")));
    EXPECT_EQ(list.at(1).typeId(), QMetaType::QVariantMap);
    EXPECT_EQ(list.at(2).typeId(), QMetaType::QVariantList);
    EXPECT_EQ(map.value(QStringLiteral("empty")), QVariant(QString()));
}

TEST(PropertyList, RefusesMalformedListsWithAReason)
{
    // One hundred nested arrays are built to go deeper than the reader accepts, so the reader must
    // refuse by depth and not by shape.
    QByteArray deep;
    for (int i = 0; i < 100; ++i)
        deep += "<array>";
    for (int i = 0; i < 100; ++i)
        deep += "</array>";
    const struct
    {
        const char *what;
        QByteArray xml;
    } cases[] = {
        {"not xml", "this is not a property list"},
        {"empty input", ""},
        {"wrong root", "<dict><key>a</key><string>b</string></dict>"},
        {"unclosed element", plist("<dict><key>a</key><string>b</dict>")},
        {"key without value", plist("<dict><key>a</key></dict>")},
        {"value without key", plist("<dict><string>b</string></dict>")},
        {"unknown element", plist("<set/>")},
        {"not an integer", plist("<integer>12a</integer>")},
        {"not a real", plist("<real>fast</real>")},
        {"not a date", plist("<date>yesterday</date>")},
        {"bad base64", plist("<data>@@@@</data>")},
        {"child inside a string", plist("<string>a<b/>c</string>")},
        {"two values", plist("<string>a</string><string>b</string>")},
        {"nested too deep", plist(deep)},
        {"garbage after the root", plist("<string>a</string>") + "<oops"},
    };
    for (const auto &c : cases) {
        const PropertyListResult result = readPropertyList(c.xml);
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_FALSE(result.value.isValid()) << c.what;
        // Even empty or non-XML input must report a position, so every refusal starts its error
        // with "line ".
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("line "))) << c.what;
    }
}

TEST(PropertyList, ReadsFilesAndReportsMissingOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(plist("<array><integer>7</integer></array>"));
    file.close();
    const PropertyListResult read = readPropertyListFile(path);
    ASSERT_TRUE(read.ok()) << qPrintable(read.error);
    EXPECT_EQ(read.value.toList(), QVariantList{qlonglong(7)});

    const PropertyListResult missing = readPropertyListFile(dir.filePath(QStringLiteral("none.plist")));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.contains(QStringLiteral("none.plist")));

    // A bundled list is found by name alone; an unknown name must fail rather than return an empty
    // value.
    EXPECT_TRUE(bundlePropertyList(QStringLiteral("QVFaceMap_ch")).ok());
    EXPECT_FALSE(bundlePropertyList(QStringLiteral("no_such_list")).ok());
}
